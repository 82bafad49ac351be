"""Another device on the test's CalDAV server, through python3-caldav.

    device.py make-list ID NAME         create a task list, print its address
    device.py add LIST UID SUMMARY [PROPERTY:VALUE ...]
    device.py get UID                   print the component's iCalendar text
    device.py set UID PROPERTY VALUE    change one property (the rest stays)
    device.py delete UID
    device.py uids                      every task's UID, one a line, sorted
    device.py list-of UID               the name of the list that holds the task
    device.py instances UID             each VTODO of the task, the series first: its
                                        RECURRENCE-ID (or "series"), STATUS and RRULE
    device.py sync-token LIST           the list's sync token (RFC 6578) as it is now
    device.py lists                     every list's name, one a line, sorted

The server, user and password come from VANTREL_CALDAV_URL, _USER, _PASSWORD.
"""
import datetime
import os
import sys

import caldav


def client():
    return caldav.DAVClient(url=os.environ["VANTREL_CALDAV_URL"], username=os.environ["VANTREL_CALDAV_USER"],
                            password=os.environ["VANTREL_CALDAV_PASSWORD"])


def lists():
    return client().principal().calendars()


def find(uid):
    for cal in lists():
        try:
            return cal.todo_by_uid(uid)
        except caldav.error.NotFoundError:
            continue
    raise SystemExit("no task " + uid)


def main(args):
    command = args[0]
    if command == "make-list":
        cal = client().principal().make_calendar(name=args[2], cal_id=args[1],
                                                supported_calendar_component_set=["VTODO"])
        print(cal.url)
    elif command == "add":
        cal = next(c for c in lists() if str(c.url) == args[1] or c.name == args[1])
        lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//device//EN", "BEGIN:VTODO", "UID:" + args[2],
                 "DTSTAMP:20250301T080000Z", "SUMMARY:" + args[3]] + args[4:] + ["END:VTODO", "END:VCALENDAR"]
        cal.save_todo("\r\n".join(lines) + "\r\n")
    elif command == "get":
        print(find(args[1]).data)
    elif command == "set":
        todo = find(args[1])
        component = todo.icalendar_instance.walk("VTODO")[0]
        if args[2] in component:
            del component[args[2]]
        component.add(args[2], args[3])
        component.pop("LAST-MODIFIED", None)
        component.add("LAST-MODIFIED", datetime.datetime.now(datetime.timezone.utc))
        todo.save()
    elif command == "delete":
        find(args[1]).delete()
    elif command == "list-of":
        print(find(args[1]).parent.name)
    elif command == "instances":
        rows = []
        for c in find(args[1]).icalendar_instance.walk("VTODO"):
            rid = c.get("RECURRENCE-ID")
            rule = c.get("RRULE")
            rows.append(" ".join([rid.to_ical().decode() if rid else "series", str(c.get("STATUS", "-")),
                                  rule.to_ical().decode() if rule else "-"]))
        print("\n".join(sorted(rows, key=lambda r: (not r.startswith("series"), r))))
    elif command == "sync-token":
        cal = next(c for c in lists() if str(c.url) == args[1] or c.name == args[1])
        print(cal.objects_by_sync_token(load_objects=False).sync_token)
    elif command == "lists":
        print("\n".join(sorted(str(c.name) for c in lists())))
    elif command == "uids":
        uids = []
        for cal in lists():
            for todo in cal.todos(include_completed=True):
                uids.append(str(todo.icalendar_instance.walk("VTODO")[0]["UID"]))
        print("\n".join(sorted(uids)))


main(sys.argv[1:])
