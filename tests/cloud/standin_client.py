"""Small HTTP helpers for the Python tests of the cloud back end, run inside
cloud-env.sh (which exports the stand-in's address, key and control secret)."""

import http.client
import json
import os
import urllib.parse

URL = os.environ.get("VANTREL_CLOUD_URL", "")
KEY = os.environ.get("VANTREL_CLOUD_KEY", "")
CONTROL = os.environ.get("VANTREL_STANDIN_CONTROL", "")


class Answer:
    def __init__(self, status, headers, body):
        self.status = status
        self.headers = headers
        self.body = body

    def json(self):
        return json.loads(self.body) if self.body else None

    def header(self, name):
        for key, value in self.headers:
            if key.lower() == name.lower():
                return value
        return None


def request(method, path, body=None, headers=None, apikey=True, token=None):
    """One request without following redirects. `token` None sends the
    publishable key as the bearer, as the vendor's clients do signed out."""
    parts = urllib.parse.urlsplit(URL)
    conn = http.client.HTTPConnection(parts.hostname, parts.port, timeout=30)
    sent = dict(headers or {})
    if apikey:
        sent.setdefault("apikey", KEY)
        sent.setdefault("Authorization", "Bearer " + (token or KEY))
    payload = None
    if body is not None:
        payload = body if isinstance(body, (bytes, str)) else json.dumps(body)
        sent.setdefault("Content-Type", "application/json")
    conn.request(method, path, body=payload, headers=sent)
    response = conn.getresponse()
    answer = Answer(response.status, response.getheaders(), response.read())
    conn.close()
    return answer


def control(method, what, body=None):
    answer = request(method, "/_standin/control/" + what, body,
                     {"X-Standin-Control": CONTROL}, apikey=False)
    if answer.status >= 300:
        raise AssertionError("control %s %s: %d %s" % (method, what, answer.status, answer.body))
    return answer.json()


def new_user(email):
    """A signed-in session of a (new or known) user: the token answer."""
    return control("POST", "users", {"email": email})


def upsert(table, rows, token, columns=None):
    names = columns or sorted({k for r in rows for k in r})
    query = "on_conflict=user_id,id&columns=" + urllib.parse.quote(",".join('"%s"' % n for n in names))
    return request("POST", "/rest/v1/%s?%s" % (table, query), rows, token=token,
                   headers={"Prefer": "resolution=merge-duplicates,return=minimal"})


def read(table, token=None, query="select=*", headers=None, apikey=True):
    return request("GET", "/rest/v1/%s?%s" % (table, query), token=token, headers=headers, apikey=apikey)
