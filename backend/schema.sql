-- Vantrel's cloud tables and their row rules.
--
-- One table per record type with the columns of the program's local tables
-- plus user_id, the signed-in user's id as text. Record ids are only unique
-- per user (every user's sample data has the same fixed ids), so the key is
-- (user_id, id) and the program upserts on it.
--
-- Row-level security is what keeps users apart: the API roles get default
-- privileges on every new table, so each table has RLS switched on, the
-- anonymous role loses every right, and the signed-in role may read, add,
-- change and delete only the rows whose user_id is its own.
--
-- Every row carries updated_at, the time of its last insert or update, set
-- by the database itself (a trigger, so every writer is covered and no client
-- can set it): the program reads only the rows changed since its last pass.
--
-- Safe to apply more than once:
--   psql -v ON_ERROR_STOP=1 -f backend/schema.sql

create table if not exists public.projects (
  id         text not null,
  name       text not null,
  color      text,
  icon       text,
  parent_id  text,
  created_at timestamptz default now(),
  user_id    text not null,
  primary key (user_id, id)
);

create table if not exists public.tags (
  id         text not null,
  name       text not null,
  color      text,
  created_at timestamptz default now(),
  user_id    text not null,
  primary key (user_id, id)
);

create table if not exists public.tasks (
  id                  text not null,
  title               text not null,
  description         text,
  due_date            text,
  due_time            text,
  priority            integer default 0,
  status              integer default 0,
  project_id          text,
  pomodoro_count      integer default 0,
  recurrence          text default 'none',
  recurrence_interval integer default 1,
  recurrence_end_date text,
  reminder_1          integer,
  reminder_2          integer,
  created_at          timestamptz default now(),
  user_id             text not null,
  primary key (user_id, id)
);

create table if not exists public.subtasks (
  id         text not null,
  task_id    text not null,
  title      text not null,
  status     integer default 0,
  created_at timestamptz default now(),
  user_id    text not null,
  primary key (user_id, id)
);

create table if not exists public.attachments (
  id         text not null,
  task_id    text not null,
  name       text not null,
  type       text,
  size       bigint,
  content    text,
  created_at timestamptz default now(),
  user_id    text not null,
  primary key (user_id, id)
);

-- The time of a row's last change. clock_timestamp(), not the transaction's
-- start: rows written late in a long request get a later time. A reader
-- still allows for requests that commit after it read (see the program's
-- sync engine: it reads back a little before its last high-water mark).
create or replace function public.touch_updated_at() returns trigger
  language plpgsql
  set search_path = ''
as $$
begin
  new.updated_at := clock_timestamp();
  return new;
end
$$;

-- Rights and rules, the same for every table. No foreign keys between the
-- cloud tables: the local database keeps its own, and a batch must not fail
-- because its parent table's batch did.
do $$
declare
  t text;
begin
  foreach t in array array['projects', 'tags', 'tasks', 'subtasks', 'attachments'] loop
    execute format('alter table public.%I add column if not exists updated_at timestamptz not null '
                   'default clock_timestamp()', t);
    execute format('drop trigger if exists %I on public.%I', t || '_touch', t);
    execute format('create trigger %I before insert or update on public.%I '
                   'for each row execute function public.touch_updated_at()', t || '_touch', t);
    execute format('create index if not exists %I on public.%I (user_id, updated_at)',
                   t || '_user_updated', t);

    execute format('alter table public.%I enable row level security', t);
    execute format('revoke all on table public.%I from anon', t);
    execute format('revoke all on table public.%I from authenticated', t);
    execute format('grant select, insert, update, delete on table public.%I to authenticated', t);

    execute format('drop policy if exists %I on public.%I', t || '_select_own', t);
    execute format('create policy %I on public.%I for select to authenticated '
                   'using (user_id = (select auth.uid())::text)', t || '_select_own', t);

    execute format('drop policy if exists %I on public.%I', t || '_insert_own', t);
    execute format('create policy %I on public.%I for insert to authenticated '
                   'with check (user_id = (select auth.uid())::text)', t || '_insert_own', t);

    execute format('drop policy if exists %I on public.%I', t || '_update_own', t);
    execute format('create policy %I on public.%I for update to authenticated '
                   'using (user_id = (select auth.uid())::text) '
                   'with check (user_id = (select auth.uid())::text)', t || '_update_own', t);

    execute format('drop policy if exists %I on public.%I', t || '_delete_own', t);
    execute format('create policy %I on public.%I for delete to authenticated '
                   'using (user_id = (select auth.uid())::text)', t || '_delete_own', t);
  end loop;
end
$$;
