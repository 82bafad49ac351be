// A second opinion on tests/cloud/standin.py: the vendor's own JavaScript
// client talks to it the way it talks to the hosted service. Run inside
// cloud-env.sh after `npm install` in this folder:
//   tests/cloud/cloud-env.sh node tests/cloud/vendor-check/check.mjs
import assert from "node:assert/strict";
import { createClient } from "@supabase/supabase-js";

const url = process.env.VANTREL_CLOUD_URL;
const key = process.env.VANTREL_CLOUD_KEY;
const control = (verb, what, body) =>
  fetch(`${url}/_standin/control/${what}`, {
    method: verb,
    headers: { "X-Standin-Control": process.env.VANTREL_STANDIN_CONTROL, "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  }).then((r) => (r.status === 204 ? null : r.json()));

const memory = new Map();
const storage = {
  getItem: (k) => memory.get(k) ?? null,
  setItem: (k, v) => void memory.set(k, v),
  removeItem: (k) => void memory.delete(k),
};
// Realtime is not used; Node 20 has no WebSocket of its own to give it.
const realtime = { transport: class {} };
const client = (flowType) =>
  createClient(url, key, {
    realtime,
    auth: { flowType, storage, persistSession: true, autoRefreshToken: false, detectSessionInUrl: false },
  });

// The browser's trip: authorize, then the provider's approval page.
async function browser(address, email) {
  const first = await fetch(address, { redirect: "manual" });
  assert.equal(first.status, 302);
  const second = await fetch(`${first.headers.get("location")}&email=${encodeURIComponent(email)}`, { redirect: "manual" });
  assert.equal(second.status, 302);
  return new URL(second.headers.get("location").replace("korvel://", "http://korvel/"));
}

let checks = 0;
const check = async (name, body) => {
  await body();
  checks += 1;
  console.log(`ok ${checks} - ${name}`);
};

await control("POST", "reset");

const ann = client("pkce");
let annId;
await check("PKCE sign-in and code exchange", async () => {
  const { data, error } = await ann.auth.signInWithOAuth({
    provider: "google",
    options: { redirectTo: "korvel://auth-callback", skipBrowserRedirect: true },
  });
  assert.equal(error, null);
  const callback = await browser(data.url, "ann@example.com");
  const exchanged = await ann.auth.exchangeCodeForSession(callback.searchParams.get("code"));
  assert.equal(exchanged.error, null, JSON.stringify(exchanged.error));
  assert.equal(exchanged.data.user.email, "ann@example.com");
  annId = exchanged.data.user.id;
  const { data: got } = await ann.auth.getUser();
  assert.equal(got.user.id, annId);
});

await check("upsert on (user_id, id), paged read, delete", async () => {
  const rows = Array.from({ length: 1500 }, (_, i) => ({
    id: `t${String(i).padStart(4, "0")}`, title: `task ${i}`, user_id: annId, description: i % 2 ? null : "x",
  }));
  const up = await ann.from("tasks").upsert(rows, { onConflict: "user_id,id", defaultToNull: true });
  assert.equal(up.error, null, JSON.stringify(up.error));
  const capped = await ann.from("tasks").select("*");
  assert.equal(capped.data.length, 1000);
  const page = await ann.from("tasks").select("id", { count: "exact" }).order("id").range(1000, 1999);
  assert.equal(page.error, null, JSON.stringify(page.error));
  assert.equal(page.count, 1500);
  assert.equal(page.data.length, 500);
  assert.equal(page.data[0].id, "t1000");
  const del = await ann.from("tasks").delete().eq("id", "t0000").eq("user_id", annId);
  assert.equal(del.error, null);
  const { count } = await ann.from("tasks").select("*", { count: "exact", head: true });
  assert.equal(count, 1499);
});

await check("row rules through the client", async () => {
  const bob = client("pkce");
  const { data } = await bob.auth.signInWithOAuth({
    provider: "google", options: { redirectTo: "korvel://auth-callback", skipBrowserRedirect: true },
  });
  const callback = await browser(data.url, "bob@example.com");
  await bob.auth.exchangeCodeForSession(callback.searchParams.get("code"));
  const seen = await bob.from("tasks").select("*");
  assert.deepEqual(seen.data, []);
  const theft = await bob.from("tasks").upsert([{ id: "t0001", title: "mine now", user_id: annId }],
    { onConflict: "user_id,id" });
  assert.equal(theft.error.code, "42501");
  const anon = await createClient(url, key, { realtime, auth: { persistSession: false } }).from("tasks").select("*");
  assert.equal(anon.error.code, "42501");
});

await check("refresh rotates, sign-out ends the session", async () => {
  const before = (await ann.auth.getSession()).data.session;
  const { data, error } = await ann.auth.refreshSession();
  assert.equal(error, null, JSON.stringify(error));
  assert.notEqual(data.session.refresh_token, before.refresh_token);
  const out = await ann.auth.signOut();
  assert.equal(out.error, null);
  const reuse = await client("pkce").auth.refreshSession({ refresh_token: data.session.refresh_token });
  assert.equal(reuse.error.code, "refresh_token_not_found");
});

await check("implicit flow session from the fragment", async () => {
  const implicit = client("implicit");
  const { data } = await implicit.auth.signInWithOAuth({
    provider: "google", options: { redirectTo: "korvel://auth-callback", skipBrowserRedirect: true },
  });
  const callback = await browser(data.url, "ann@example.com");
  const fragment = new URLSearchParams(callback.hash.slice(1));
  const set = await implicit.auth.setSession({
    access_token: fragment.get("access_token"), refresh_token: fragment.get("refresh_token"),
  });
  assert.equal(set.error, null, JSON.stringify(set.error));
  assert.equal(set.data.user.email, "ann@example.com");
});

console.log(`${checks} passed, 0 failed`);
