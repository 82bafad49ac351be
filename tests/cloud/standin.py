#!/usr/bin/python3
"""A local stand-in of the hosted back end, for tests.

It speaks the part of the hosted service's interface that Vantrel uses:

  /rest/v1/<table>   tables, PostgREST style (read with filters, order, limit,
                     offset or Range, exact count, the silent 1000-row cap;
                     upsert with on_conflict and merge-duplicates; update;
                     delete), over a real PostgreSQL database;
  /auth/v1/...       authorize (with a stand-in of the provider's approval
                     page), PKCE code exchange, refresh with rotation and
                     reuse detection, user, logout;
  the API-key gateway in front of both.

Each table request runs in one transaction as the role named by the caller's
token (anon for the publishable key alone) with the token's claims set in
request.jwt.claims, exactly as the hosted gateway runs it, so the row rules of
backend/schema.sql are enforced by PostgreSQL and never here.

Tests steer it through /_standin/control/... (header X-Standin-Control):
users with ready sessions, shorter token lifetimes, expiring every issued
access token, faults (drop the connection, answer an error, hold a request
until released, delay), the log of requests, and a reset.

Standard library plus python3-psycopg2 only. Run by cloud-env.sh.
"""

import argparse
import base64
import hashlib
import hmac
import html
import http.server
import json
import os
import re
import secrets
import socket
import struct
import sys
import threading
import time
import urllib.parse
import uuid
import zlib

import psycopg2
import psycopg2.pool
from psycopg2 import sql

API_TABLE_ROLES = ("anon", "authenticated", "service_role")
REDIRECT_ALLOW_LIST = ["korvel://auth-callback"]
SITE_URL = "http://localhost:3000"
READ_PARAMS = {"select", "order", "limit", "offset", "on_conflict", "columns"}


def b64url(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode("ascii")


def b64url_decode(text):
    return base64.urlsafe_b64decode(text + "=" * (-len(text) % 4))


def now_iso(t=None):
    t = time.time() if t is None else t
    return time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(t)) + ".%06dZ" % int((t % 1) * 1e6)


def avatar_png():
    """A 16x16 indigo square: the provider's profile picture stand-in."""
    width = height = 16
    raw = b"".join(b"\x00" + bytes((79, 70, 229)) * width for _ in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw))
            + chunk(b"IEND", b""))


class HttpError(Exception):
    def __init__(self, status, body, headers=None):
        super().__init__(status)
        self.status = status
        self.body = body
        self.headers = headers or {}


def rest_error(status, code, message, details=None, hint=None):
    return HttpError(status, {"code": code, "details": details, "hint": hint, "message": message})


class Jwt:
    def __init__(self, secret):
        self.secret = secret.encode("utf-8")

    def sign(self, claims):
        header = b64url(json.dumps({"alg": "HS256", "typ": "JWT"}, separators=(",", ":")).encode())
        payload = b64url(json.dumps(claims, separators=(",", ":")).encode())
        signing_input = (header + "." + payload).encode("ascii")
        signature = b64url(hmac.new(self.secret, signing_input, hashlib.sha256).digest())
        return header + "." + payload + "." + signature

    def verify(self, token):
        """Claims of a token signed by us, or a reason it is not one."""
        parts = token.split(".")
        if len(parts) != 3:
            return None, "Expected 3 parts in JWT; got %d" % len(parts)
        try:
            header = json.loads(b64url_decode(parts[0]))
            claims = json.loads(b64url_decode(parts[1]))
            signature = b64url_decode(parts[2])
        except (ValueError, UnicodeDecodeError):
            return None, "JWSError (CompactDecodeError Invalid number of parts)"
        if header.get("alg") != "HS256":
            return None, "JWSError JWSInvalidSignature"
        expected = hmac.new(self.secret, (parts[0] + "." + parts[1]).encode("ascii"), hashlib.sha256).digest()
        if not hmac.compare_digest(signature, expected) or not isinstance(claims, dict):
            return None, "JWSError JWSInvalidSignature"
        return claims, None


class Service:
    """Everything the stand-in knows besides the tables: users, sessions,
    sign-in flows, settings chosen by tests, faults and the request log."""

    def __init__(self, pghost, publishable_key, control_secret, jwt_secret):
        self.pghost = pghost
        self.publishable_key = publishable_key
        self.control_secret = control_secret
        self.jwt = Jwt(jwt_secret)
        self.lock = threading.RLock()
        self.pool = psycopg2.pool.ThreadedConnectionPool(1, 24, host=pghost, dbname="postgres", user="authenticator")
        self.tables = self.load_tables()
        self.avatar = avatar_png()
        self.held_cond = threading.Condition(self.lock)
        self.reset()

    def admin_connect(self):
        return psycopg2.connect(host=self.pghost, dbname="postgres", user="postgres")

    def load_tables(self):
        with self.admin_connect() as conn, conn.cursor() as cur:
            cur.execute("select table_name, column_name from information_schema.columns "
                        "where table_schema = 'public' order by table_name, ordinal_position")
            tables = {}
            for table, column in cur.fetchall():
                tables.setdefault(table, []).append(column)
        conn.close()
        return tables

    def reset(self):
        with self.lock:
            self.config = {
                "access_token_ttl": 3600,
                "code_ttl": 300,
                "refresh_reuse_interval": 10,
                "max_rows": 1000,
                "consent": "approve",
                "consent_identity": None,
            }
            self.users = {}            # email -> user record
            self.sessions = {}         # session id -> {"user_id", "active", "ended"}
            self.refresh_tokens = {}   # token -> {"session", "parent", "revoked_at"}
            self.flows = {}            # flow id -> sign-in started at authorize
            self.codes = {}            # auth code -> {"flow", "user_id", "issued"}
            self.issued_access = set()
            self.expired_access = set()
            self.faults = []
            self.requests = []
            self.held = 0
            self.release_generation = getattr(self, "release_generation", 0) + 1
            self.held_cond.notify_all()
        if hasattr(self, "tables"):
            conn = self.admin_connect()
            try:
                with conn, conn.cursor() as cur:
                    names = [t for t in self.tables]
                    if names:
                        cur.execute(sql.SQL("truncate {}").format(
                            sql.SQL(", ").join(sql.Identifier("public", t) for t in names)))
            finally:
                conn.close()

    # --- users and sessions ---------------------------------------------------

    def user_for(self, email, base, full_name=None, avatar_url=None):
        with self.lock:
            user = self.users.get(email.lower())
            if user is None:
                uid = str(uuid.uuid4())
                stamp = now_iso()
                user = {
                    "id": uid, "aud": "authenticated", "role": "authenticated", "email": email,
                    "email_confirmed_at": stamp, "phone": "", "confirmed_at": stamp,
                    "last_sign_in_at": stamp,
                    "app_metadata": {"provider": "google", "providers": ["google"]},
                    "user_metadata": {}, "identities": [], "created_at": stamp, "updated_at": stamp,
                    "is_anonymous": False,
                }
                self.users[email.lower()] = user
            name = full_name or user["user_metadata"].get("full_name") or email.split("@")[0].replace(".", " ").title()
            picture = avatar_url or user["user_metadata"].get("avatar_url") or "%s/_standin/avatar/%s.png" % (base, user["id"])
            provider_id = user["user_metadata"].get("provider_id") or str(abs(hash(email)) % 10**21)
            user["user_metadata"] = {
                "avatar_url": picture, "email": email, "email_verified": True, "full_name": name,
                "iss": "https://accounts.google.com", "name": name, "phone_verified": False,
                "picture": picture, "provider_id": provider_id, "sub": provider_id,
            }
            user["identities"] = [{
                "identity_id": user["id"], "id": provider_id, "user_id": user["id"],
                "identity_data": user["user_metadata"], "provider": "google", "email": email,
                "created_at": user["created_at"], "updated_at": now_iso(), "last_sign_in_at": now_iso(),
            }]
            user["last_sign_in_at"] = now_iso()
            return user

    def user_by_id(self, uid):
        with self.lock:
            for user in self.users.values():
                if user["id"] == uid:
                    return user
        return None

    def new_refresh_token(self, session_id, parent):
        token = secrets.token_urlsafe(12)
        self.refresh_tokens[token] = {"session": session_id, "parent": parent, "revoked_at": None}
        self.sessions[session_id]["active"] = token
        return token

    def access_token(self, user, session_id, base):
        issued = int(time.time())
        ttl = int(self.config["access_token_ttl"])
        claims = {
            "iss": base + "/auth/v1", "sub": user["id"], "aud": "authenticated",
            "exp": issued + ttl, "iat": issued, "email": user["email"], "phone": "",
            "app_metadata": user["app_metadata"], "user_metadata": user["user_metadata"],
            "role": "authenticated", "aal": "aal1",
            "amr": [{"method": "oauth", "timestamp": issued}], "session_id": session_id,
            "is_anonymous": False,
        }
        token = self.jwt.sign(claims)
        self.issued_access.add(token.rsplit(".", 1)[1])
        return token, issued + ttl, ttl

    def token_answer(self, user, session_id, refresh_token, base):
        access, expires_at, ttl = self.access_token(user, session_id, base)
        return {"access_token": access, "token_type": "bearer", "expires_in": ttl, "expires_at": expires_at,
                "refresh_token": refresh_token, "user": user}

    def open_session(self, user, base):
        with self.lock:
            session_id = str(uuid.uuid4())
            self.sessions[session_id] = {"user_id": user["id"], "active": None, "ended": False}
            refresh = self.new_refresh_token(session_id, None)
            return self.token_answer(user, session_id, refresh, base)

    def end_session(self, session_id):
        session = self.sessions.get(session_id)
        if session is None:
            return
        session["ended"] = True
        for token in [t for t, r in self.refresh_tokens.items() if r["session"] == session_id]:
            del self.refresh_tokens[token]

    def check_access_token(self, token):
        """(claims, None) for a valid token of ours, else (None, reason) with
        reason "expired" or "invalid"."""
        claims, problem = self.jwt.verify(token)
        if claims is None:
            return None, "invalid", problem
        with self.lock:
            forced = token.rsplit(".", 1)[1] in self.expired_access
        exp = claims.get("exp")
        if forced or not isinstance(exp, (int, float)) or exp <= time.time():
            return None, "expired", "JWT expired"
        return claims, None, None

    # --- faults -----------------------------------------------------------------

    def take_fault(self, method, path, query):
        with self.lock:
            for rule in self.faults:
                if rule["times"] is not None and rule["times"] <= 0:
                    continue
                if rule["method"] not in ("*", method):
                    continue
                if not path.startswith(rule["path"]):
                    continue
                if rule["query"] and rule["query"] not in query:
                    continue
                rule["seen"] += 1
                if rule["seen"] <= rule["skip"]:
                    continue
                if rule["times"] is not None:
                    rule["times"] -= 1
                return dict(rule)
        return None

    def hold(self):
        with self.lock:
            generation = self.release_generation
            self.held += 1
            self.held_cond.notify_all()
            deadline = time.time() + 120
            while self.release_generation == generation and time.time() < deadline:
                self.held_cond.wait(timeout=1)
            self.held -= 1


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "standin"
    sys_version = ""

    @property
    def svc(self):
        return self.server.service

    def log_message(self, fmt, *args):
        sys.stderr.write("%s %s\n" % (time.strftime("%H:%M:%S"), fmt % args))

    def log_request(self, code="-", size="-"):
        # The path only: queries may carry codes and challenges.
        self.log_message("%s %s %s", self.command, urllib.parse.urlsplit(self.path).path, code)

    # --- plumbing ---------------------------------------------------------------

    def base_url(self):
        return "http://" + (self.headers.get("Host") or "127.0.0.1:%d" % self.server.server_address[1])

    def read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            data = b""
            while True:
                size = int(self.rfile.readline().strip().split(b";")[0], 16)
                if size == 0:
                    self.rfile.readline()
                    return data
                data += self.rfile.read(size)
                self.rfile.readline()
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def send(self, status, body=None, headers=None, content_type="application/json; charset=utf-8"):
        if isinstance(body, (dict, list)):
            payload = json.dumps(body).encode("utf-8")
        elif isinstance(body, str):
            payload = body.encode("utf-8")
        else:
            payload = body or b""
        # Logged before the answer leaves, so a caller that has its answer finds it in the log.
        self.note(status)
        self.send_response(status)
        for key, value in (headers or {}).items():
            self.send_header(key, value)
        if payload and status != 204:
            self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", "0" if status == 204 or self.command == "HEAD" else str(len(payload)))
        self.end_headers()
        if status != 204 and self.command != "HEAD":
            self.wfile.write(payload)

    def note(self, status):
        self.status_sent = status
        if self.logged or self.path.startswith("/_standin/control/"):
            return
        self.logged = True
        split = urllib.parse.urlsplit(self.path)
        with self.svc.lock:
            self.svc.requests.append({"method": self.command, "path": split.path, "query": split.query,
                                      "status": status, "time": time.time()})

    def redirect(self, location):
        self.send(302, b"", {"Location": location})

    def drop(self):
        self.note("dropped")
        self.close_connection = True
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def do_GET(self):
        self.handle_any()

    do_POST = do_PATCH = do_DELETE = do_HEAD = do_PUT = do_GET

    def handle_any(self):
        self.status_sent = None
        self.logged = False
        split = urllib.parse.urlsplit(self.path)
        path, query = split.path, split.query
        params = urllib.parse.parse_qsl(query, keep_blank_values=True)
        try:
            self.body = self.read_body()
            if path.startswith("/_standin/control/"):
                self.control(path[len("/_standin/control/"):], params)
                return
            fault = self.svc.take_fault(self.command, path, query)
            if fault:
                if fault["action"] == "drop":
                    self.drop()
                    return
                if fault["action"] == "hold":
                    self.svc.hold()
                elif fault["action"] == "delay":
                    time.sleep(float(fault.get("seconds") or 1))
                elif fault["action"] == "status":
                    raise HttpError(int(fault.get("status") or 500), fault.get("body") or {
                        "code": "XX000", "details": None, "hint": None, "message": "stand-in fault"})
            self.route(path, params)
        except HttpError as e:
            self.send(e.status, e.body, e.headers)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True
        except Exception as e:  # a bug of the stand-in shows as a 500, never as a hang
            self.log_message("internal error: %r", e)
            self.send(500, {"code": "XX000", "details": None, "hint": None, "message": "stand-in error: %s" % e})
        finally:
            self.note(self.status_sent)

    def route(self, path, params):
        if path.startswith("/_standin/google/consent"):
            return self.consent(dict(params))
        if path.startswith("/_standin/avatar/"):
            return self.send(200, self.svc.avatar, content_type="image/png")
        if path in ("/auth/v1/authorize",):
            return self.authorize(dict(params))
        if not (path.startswith("/rest/v1/") or path.startswith("/auth/v1/")):
            raise HttpError(404, {"message": "no Route matched with those values"})
        self.gateway(params)
        if path.startswith("/rest/v1/"):
            return self.rest(path[len("/rest/v1/"):], params)
        return self.auth(path[len("/auth/v1/"):], dict(params))

    def gateway(self, params):
        key = self.headers.get("apikey") or dict(params).get("apikey")
        if not key:
            raise HttpError(401, {"message": "No API key found in request",
                                  "hint": "No `apikey` request header or url param was found."})
        if not hmac.compare_digest(key.encode(), self.svc.publishable_key.encode()):
            raise HttpError(401, {"message": "Invalid API key",
                                  "hint": "Double check your Supabase `anon` or `service_role` API key."})

    def bearer(self):
        header = self.headers.get("Authorization") or ""
        if header[:7].lower() == "bearer ":
            return header[7:].strip()
        return None

    # --- control ------------------------------------------------------------------

    def control(self, what, params):
        given = self.headers.get("X-Standin-Control") or ""
        if not hmac.compare_digest(given.encode(), self.svc.control_secret.encode()):
            raise HttpError(403, {"message": "control secret required"})
        svc = self.svc
        body = json.loads(self.body) if self.body else None
        if what == "users" and self.command == "POST":
            user = svc.user_for(body["email"], self.base_url(), body.get("full_name"), body.get("avatar_url"))
            return self.send(200, svc.open_session(user, self.base_url()))
        if what == "config" and self.command == "POST":
            with svc.lock:
                for key, value in (body or {}).items():
                    if key not in svc.config:
                        raise HttpError(400, {"message": "unknown setting " + key})
                    svc.config[key] = value
                return self.send(200, svc.config)
        if what == "config" and self.command == "GET":
            return self.send(200, svc.config)
        if what == "expire-access-tokens" and self.command == "POST":
            with svc.lock:
                count = len(svc.issued_access - svc.expired_access)
                svc.expired_access |= svc.issued_access
            return self.send(200, {"expired": count})
        if what == "faults" and self.command == "POST":
            rules = body if isinstance(body, list) else [body]
            with svc.lock:
                for rule in rules:
                    if rule.get("action") not in ("drop", "status", "hold", "delay") or "path" not in rule:
                        raise HttpError(400, {"message": "a fault needs a path and an action"})
                    svc.faults.append({"method": rule.get("method", "*"), "path": rule["path"],
                                       "query": rule.get("query", ""), "skip": int(rule.get("skip", 0)),
                                       "times": rule.get("times"), "action": rule["action"],
                                       "status": rule.get("status"), "body": rule.get("body"),
                                       "seconds": rule.get("seconds"), "seen": 0})
            return self.send(200, {"faults": len(svc.faults)})
        if what == "faults" and self.command == "DELETE":
            with svc.lock:
                svc.faults = []
            return self.send(204)
        if what == "held" and self.command == "GET":
            with svc.lock:
                return self.send(200, {"held": svc.held})
        if what == "release" and self.command == "POST":
            with svc.lock:
                count = svc.held
                svc.release_generation += 1
                svc.held_cond.notify_all()
            return self.send(200, {"released": count})
        if what == "requests" and self.command == "GET":
            with svc.lock:
                return self.send(200, list(svc.requests))
        if what == "requests" and self.command == "DELETE":
            with svc.lock:
                svc.requests = []
            return self.send(204)
        if what == "reset" and self.command == "POST":
            svc.reset()
            return self.send(204)
        if what == "rows" and self.command == "GET":
            # The rows of one table as the database holds them, bypassing the
            # row rules: for tests to look behind the REST interface.
            args = dict(params)
            table = args.get("table")
            if table not in svc.tables:
                raise HttpError(404, {"message": "no such table"})
            conn = svc.admin_connect()
            try:
                with conn, conn.cursor() as cur:
                    query = sql.SQL("select coalesce(json_agg(_r order by _r.user_id, _r.id), '[]')::text "
                                    "from {} _r").format(sql.Identifier("public", table))
                    if "user_id" in args:
                        query = query + sql.SQL(" where _r.user_id = %s")
                        cur.execute(query, (args["user_id"],))
                    else:
                        cur.execute(query)
                    return self.send(200, cur.fetchone()[0])
            finally:
                conn.close()
        raise HttpError(404, {"message": "unknown control " + what})

    # --- auth ---------------------------------------------------------------------

    def auth_error(self, status, code, message):
        version = self.headers.get("X-Supabase-Api-Version")
        if version:
            # The answer names the version its error body follows.
            return HttpError(status, {"code": code, "message": message}, {"X-Supabase-Api-Version": version})
        return HttpError(status, {"code": status, "error_code": code, "msg": message})

    def authorize(self, args):
        provider = args.get("provider", "")
        if provider != "google":
            raise self.auth_error(400, "validation_failed",
                                  "Unsupported provider: Provider %s could not be found" % provider)
        redirect_to = args.get("redirect_to") or SITE_URL
        if re.split(r"[?#]", redirect_to)[0] not in REDIRECT_ALLOW_LIST:
            redirect_to = SITE_URL
        challenge = args.get("code_challenge", "")
        method = args.get("code_challenge_method", "").lower()
        if challenge:
            if method not in ("s256", "plain"):
                raise self.auth_error(400, "validation_failed", "Code challenge method must be s256 or plain")
            if not 43 <= len(challenge) <= 128:
                raise self.auth_error(400, "validation_failed", "Code challenge has to be between 43 and 128 characters")
        flow = str(uuid.uuid4())
        with self.svc.lock:
            self.svc.flows[flow] = {"challenge": challenge, "method": method, "redirect_to": redirect_to,
                                    "created": time.time()}
        self.redirect("%s/_standin/google/consent?state=%s" % (self.base_url(), flow))

    def consent(self, args):
        """The provider's approval page: approves at once when the test (or a
        person filling in the form) names an identity, or when the tests set a
        default one."""
        svc = self.svc
        with svc.lock:
            flow = svc.flows.get(args.get("state", ""))
            identity = dict(svc.config["consent_identity"] or {})
            deny = args.get("deny") == "1" or (svc.config["consent"] == "deny" and "email" not in args)
        if flow is None:
            raise HttpError(400, {"message": "unknown or finished sign-in"})
        target = flow["redirect_to"]
        if deny:
            error = urllib.parse.urlencode({"error": "access_denied", "error_code": "access_denied",
                                            "error_description": "The user denied access"})
            return self.redirect("%s?%s#%s" % (target, error, error))
        email = args.get("email") or identity.get("email")
        if not email:
            page = ("<!doctype html><title>Sign in</title><form method=get>"
                    "<input type=hidden name=state value='%s'>"
                    "<label>Email <input name=email type=email autofocus></label>"
                    "<button>Continue</button> <button name=deny value=1>Cancel</button></form>"
                    % html.escape(args.get("state", ""), quote=True))
            return self.send(200, page, content_type="text/html; charset=utf-8")
        user = svc.user_for(email, self.base_url(), args.get("full_name") or identity.get("full_name"),
                            args.get("avatar_url") or identity.get("avatar_url"))
        with svc.lock:
            svc.flows.pop(args["state"], None)
        if flow["challenge"]:
            code = str(uuid.uuid4())
            with svc.lock:
                svc.codes[code] = {"flow": flow, "user_id": user["id"], "issued": time.time()}
            sep = "&" if "?" in target else "?"
            return self.redirect(target + sep + urllib.parse.urlencode({"code": code}))
        answer = svc.open_session(user, self.base_url())
        fragment = urllib.parse.urlencode(sorted({
            "access_token": answer["access_token"], "expires_at": answer["expires_at"],
            "expires_in": answer["expires_in"], "refresh_token": answer["refresh_token"],
            "token_type": "bearer"}.items()))
        return self.redirect(target + "#" + fragment)

    def auth(self, what, args):
        if what == "token" and self.command == "POST":
            try:
                body = json.loads(self.body or b"{}")
            except ValueError:
                raise self.auth_error(400, "bad_json", "Could not parse request body as JSON")
            grant = args.get("grant_type")
            if grant == "pkce":
                return self.exchange_code(body)
            if grant == "refresh_token":
                return self.refresh(body)
            raise self.auth_error(400, "unsupported_grant_type", "unsupported_grant_type")
        if what == "user" and self.command == "GET":
            claims = self.session_claims()
            user = self.svc.user_by_id(claims["sub"])
            return self.send(200, user)
        if what == "logout" and self.command == "POST":
            claims = self.session_claims(allow_ended=True)
            scope = args.get("scope", "global")
            with self.svc.lock:
                for sid, session in list(self.svc.sessions.items()):
                    if session["user_id"] != claims["sub"]:
                        continue
                    mine = sid == claims.get("session_id")
                    if scope == "global" or (scope == "local" and mine) or (scope == "others" and not mine):
                        self.svc.end_session(sid)
            return self.send(204)
        if what == "settings" and self.command == "GET":
            return self.send(200, {"external": {"google": True, "email": False}, "disable_signup": False,
                                   "mailer_autoconfirm": False, "phone_autoconfirm": False,
                                   "sms_provider": "", "saml_enabled": False})
        if what == "health":
            return self.send(200, {"version": "standin", "name": "GoTrue", "description": "stand-in"})
        raise self.auth_error(404, "not_found", "Not found")

    def session_claims(self, allow_ended=False):
        token = self.bearer()
        if not token or token == self.svc.publishable_key:
            raise self.auth_error(401, "no_authorization", "This endpoint requires a valid Bearer token")
        claims, problem, _ = self.svc.check_access_token(token)
        if claims is None:
            detail = "token is expired" if problem == "expired" else "signature is invalid"
            raise self.auth_error(403, "bad_jwt", "invalid JWT: unable to parse or verify signature, " + detail)
        with self.svc.lock:
            session = self.svc.sessions.get(claims.get("session_id"))
            if not allow_ended and (session is None or session["ended"]):
                raise self.auth_error(403, "session_not_found", "Session from session_id claim in JWT does not exist")
        return claims

    def exchange_code(self, body):
        svc = self.svc
        code, verifier = body.get("auth_code") or "", body.get("code_verifier") or ""
        if not code or not verifier:
            raise self.auth_error(400, "validation_failed",
                                  "invalid request: both auth code and code verifier should be non-empty")
        with svc.lock:
            entry = svc.codes.get(code)
            if entry is None:
                raise self.auth_error(404, "flow_state_not_found", "invalid flow state, no valid flow state found")
            if time.time() - entry["issued"] > float(svc.config["code_ttl"]):
                del svc.codes[code]
                raise self.auth_error(422, "flow_state_expired", "flow state has expired")
            flow = entry["flow"]
            if flow["method"] == "s256":
                computed = b64url(hashlib.sha256(verifier.encode("utf-8")).digest())
            else:
                computed = verifier
            if not hmac.compare_digest(computed.encode(), flow["challenge"].encode()):
                raise self.auth_error(400, "bad_code_verifier",
                                      "code challenge does not match previously saved code verifier")
            del svc.codes[code]
            user = svc.user_by_id(entry["user_id"])
            answer = svc.open_session(user, self.base_url())
        return self.send(200, answer)

    def refresh(self, body):
        svc = self.svc
        token = body.get("refresh_token") or ""
        if not token:
            raise self.auth_error(400, "validation_failed", "refresh_token required")
        with svc.lock:
            record = svc.refresh_tokens.get(token)
            if record is None:
                raise self.auth_error(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found")
            session = svc.sessions[record["session"]]
            if session["ended"]:
                raise self.auth_error(400, "session_expired", "Invalid Refresh Token: Session Expired")
            user = svc.user_by_id(session["user_id"])
            active = session["active"]
            if token == active:
                record["revoked_at"] = time.time()
                child = svc.new_refresh_token(record["session"], token)
                return self.send(200, svc.token_answer(user, record["session"], child, self.base_url()))
            # An older token of this session: the parent of the active one, or
            # one used again shortly, gets the active token back (a client that
            # lost the answer to its last renewal); any other reuse ends the
            # whole session.
            active_parent = svc.refresh_tokens.get(active, {}).get("parent")
            recent = record["revoked_at"] is not None and \
                time.time() - record["revoked_at"] < float(svc.config["refresh_reuse_interval"])
            if token == active_parent or recent:
                return self.send(200, svc.token_answer(user, record["session"], active, self.base_url()))
            svc.end_session(record["session"])
            raise self.auth_error(400, "refresh_token_already_used", "Invalid Refresh Token: Already Used")

    # --- tables ---------------------------------------------------------------------

    def claims_for_table(self):
        """The claims of the request's caller; the publishable key alone is anon."""
        token = self.bearer()
        if not token or token == self.svc.publishable_key:
            return {"role": "anon"}
        claims, problem, reason = self.svc.check_access_token(token)
        if claims is None:
            if problem == "expired":
                raise rest_error(401, "PGRST303", "JWT expired")
            raise rest_error(401, "PGRST301", reason)
        if claims.get("role") not in API_TABLE_ROLES:
            raise rest_error(401, "PGRST301", "JWT role is not one of the API roles")
        return claims

    def rest(self, table, params):
        svc = self.svc
        if "/" in table or table not in svc.tables:
            raise rest_error(404, "PGRST205", "Could not find the table 'public.%s' in the schema cache" % table,
                             hint=None)
        claims = self.claims_for_table()
        columns = svc.tables[table]
        prefer = self.prefer()
        if self.command in ("GET", "HEAD"):
            plan = self.read_plan(table, columns, params, prefer)
        elif self.command == "POST":
            plan = self.insert_plan(table, columns, params, prefer)
        elif self.command == "PATCH":
            plan = self.update_plan(table, columns, params, prefer)
        elif self.command == "DELETE":
            plan = self.delete_plan(table, columns, params, prefer)
        else:
            raise rest_error(405, "PGRST117", "Unsupported HTTP method: " + self.command)
        conn = svc.pool.getconn()
        try:
            try:
                with conn.cursor() as cur:
                    if self.command in ("GET", "HEAD"):
                        cur.execute("set transaction read only")
                    cur.execute("select set_config('role', %s, true), set_config('request.jwt.claims', %s, true), "
                                "set_config('request.method', %s, true)",
                                (claims["role"], json.dumps(claims), self.command))
                    status, body, headers = plan(cur)
                conn.commit()
            except psycopg2.Error as e:
                conn.rollback()
                raise self.database_error(e, claims["role"])
        finally:
            svc.pool.putconn(conn)
        self.send(status, body, headers)

    def prefer(self):
        prefs = {}
        for header in self.headers.get_all("Prefer") or []:
            for item in header.split(","):
                if "=" in item:
                    key, value = item.strip().split("=", 1)
                    prefs[key.strip()] = value.strip()
        return prefs

    @staticmethod
    def database_error(e, role):
        code = e.pgcode or "XX000"
        diag = e.diag
        message = diag.message_primary or str(e).strip()
        if code in ("23505", "23503"):
            status = 409
        elif code == "42501":
            status = 401 if role == "anon" else 403
        elif code in ("42P01", "42883"):
            status = 404
        elif code.startswith(("08", "53")):
            status = 503
        elif code.startswith(("09", "25", "2D", "38", "39", "3B", "40", "55", "57", "58", "F0", "HV", "XX")):
            status = 500
        else:
            status = 400
        return rest_error(status, code, message, diag.message_detail, diag.message_hint)

    @staticmethod
    def column(columns, name, table):
        name = name.strip()
        if len(name) >= 2 and name[0] == name[-1] == '"':
            name = name[1:-1]
        if name not in columns:
            raise rest_error(400, "42703", "column %s.%s does not exist" % (table, name))
        return name

    def conditions(self, table, columns, params):
        """WHERE clause parts from the PostgREST filters of the query."""
        parts, values = [], []
        operators = {"eq": "=", "neq": "<>", "gt": ">", "gte": ">=", "lt": "<", "lte": "<=",
                     "like": "like", "ilike": "ilike"}
        for key, raw in params:
            if key in READ_PARAMS or key == "apikey":
                continue
            name = self.column(columns, key, table)
            negate = raw.startswith("not.")
            if negate:
                raw = raw[4:]
            op, _, value = raw.partition(".")
            target = sql.SQL("_t.{}").format(sql.Identifier(name))
            if op in operators:
                if op in ("like", "ilike"):
                    value = value.replace("*", "%")
                part = sql.SQL("{} " + operators[op] + " %s").format(target)
                values.append(value)
            elif op == "is":
                keyword = {"null": "null", "true": "true", "false": "false", "unknown": "unknown"}.get(value.lower())
                if keyword is None:
                    raise rest_error(400, "PGRST100", '"failed to parse filter (is.%s)"' % value)
                part = sql.SQL("{} is " + keyword).format(target)
            elif op == "in":
                if not (value.startswith("(") and value.endswith(")")):
                    raise rest_error(400, "PGRST100", '"failed to parse filter (in.%s)"' % value)
                items = [m.group(1) if m.group(1) is not None else m.group(2)
                         for m in re.finditer(r'\s*(?:"((?:[^"\\]|\\.)*)"|([^,]*))\s*(?:,|$)', value[1:-1])
                         if m.group(0)]
                if not items:
                    part = sql.SQL("false")
                else:
                    part = sql.SQL("{} in ({})").format(target, sql.SQL(", ").join(sql.Placeholder() * len(items)))
                    values.extend(items)
            else:
                raise rest_error(400, "PGRST100", '"failed to parse filter (%s)"' % raw)
            if negate:
                part = sql.SQL("not ({})").format(part)
            parts.append(part)
        return parts, values

    @staticmethod
    def where(parts):
        if not parts:
            return sql.SQL("")
        return sql.SQL(" where ") + sql.SQL(" and ").join(parts)

    def read_plan(self, table, columns, params, prefer):
        args = {}
        for key, value in params:
            args.setdefault(key, value)
        select = args.get("select", "*").strip() or "*"
        if select == "*":
            selected = sql.SQL("_t.*")
        else:
            selected = sql.SQL(", ").join(sql.SQL("_t.{}").format(sql.Identifier(self.column(columns, c, table)))
                                          for c in select.split(","))
        order_items = []
        for item in filter(None, args.get("order", "").split(",")):
            bits = item.strip().split(".")
            name = self.column(columns, bits[0], table)
            direction = sql.SQL(" desc") if "desc" in bits[1:] else sql.SQL(" asc")
            nulls = sql.SQL(" nulls first") if "nullsfirst" in bits[1:] else \
                sql.SQL(" nulls last") if "nullslast" in bits[1:] else sql.SQL("")
            order_items.append(sql.SQL("_t.{}").format(sql.Identifier(name)) + direction + nulls)
        order = sql.SQL(" order by ") + sql.SQL(", ").join(order_items) if order_items else sql.SQL("")
        try:
            offset = int(args["offset"]) if "offset" in args else None
            limit = int(args["limit"]) if "limit" in args else None
        except ValueError:
            raise rest_error(400, "PGRST103", "Requested range not satisfiable")
        range_header = self.headers.get("Range")
        if range_header and offset is None and limit is None:
            match = re.fullmatch(r"\s*(\d+)-(\d*)\s*", range_header)
            if match:
                offset = int(match.group(1))
                if match.group(2):
                    limit = int(match.group(2)) - offset + 1
        offset = max(offset or 0, 0)
        max_rows = int(self.svc.config["max_rows"])
        limit = max_rows if limit is None else min(max(limit, 0), max_rows)
        parts, values = self.conditions(table, columns, params)
        source = sql.SQL("from {} _t").format(sql.Identifier("public", table)) + self.where(parts)
        want_count = prefer.get("count") in ("exact", "planned", "estimated")

        def run(cur):
            cur.execute(sql.SQL("select coalesce(json_agg(_r), '[]')::text, count(*) from (select {} {}{} "
                                "limit %s offset %s) _r").format(selected, source, order), values + [limit, offset])
            body, count = cur.fetchone()
            total = None
            if want_count:
                cur.execute(sql.SQL("select count(*) {}").format(source), values)
                total = cur.fetchone()[0]
            shown_total = "*" if total is None else str(total)
            status = 200
            if total is not None and offset > total and total > 0:
                raise HttpError(416, {"code": "PGRST103", "details": "An offset of %d was requested, but there are "
                                      "only %d rows." % (offset, total), "hint": None,
                                      "message": "Requested range not satisfiable"},
                                {"Content-Range": "*/%d" % total})
            if total is not None and offset + count < total:
                status = 206
            headers = {"Content-Range": ("%d-%d/%s" % (offset, offset + count - 1, shown_total)) if count
                       else "*/" + shown_total}
            if want_count:
                headers["Preference-Applied"] = "count=" + prefer["count"]
            return status, body.encode("utf-8"), headers
        return run

    def payload(self):
        try:
            data = json.loads(self.body) if self.body else None
        except ValueError as e:
            raise rest_error(400, "PGRST102", "Empty or invalid json", details=str(e))
        if data is None:
            raise rest_error(400, "PGRST102", "Empty or invalid json")
        return data

    def insert_plan(self, table, columns, params, prefer):
        args = dict(params)
        data = self.payload()
        rows = data if isinstance(data, list) else [data]
        if not all(isinstance(r, dict) for r in rows):
            raise rest_error(400, "PGRST102", "Empty or invalid json")
        if "columns" in args:
            names = [n.strip().strip('"') for n in args["columns"].split(",") if n.strip()]
        else:
            names = list(rows[0].keys()) if rows else []
            keys = set(names)
            if any(set(r.keys()) != keys for r in rows):
                raise rest_error(400, "PGRST102", "All object keys must match")
        for name in names:
            if name not in columns:
                raise rest_error(400, "PGRST204", "Could not find the '%s' column of '%s' in the schema cache"
                                 % (name, table))
        resolution = prefer.get("resolution")
        conflict_names = [self.column(columns, n, table) for n in args["on_conflict"].split(",")] \
            if "on_conflict" in args else None
        representation = prefer.get("return") == "representation"
        # The representation holds the columns `select` names, or all of them.
        select = args.get("select", "*").strip() or "*"
        if select == "*":
            shown = sql.SQL("to_jsonb(_w) - '_inserted'")
        else:
            shown = sql.SQL("(select to_jsonb(_r) from (select {}) _r)").format(
                sql.SQL(", ").join(sql.SQL("_w.{}").format(sql.Identifier(self.column(columns, c.strip(), table)))
                                   for c in select.split(",")))

        def run(cur):
            if not names:
                return 201, b"[]" if representation else b"", {}
            cols = sql.SQL(", ").join(sql.Identifier(n) for n in names)
            statement = sql.SQL("insert into {} as _t ({}) select {} from json_populate_recordset(null::{}, %s::json)") \
                .format(sql.Identifier("public", table), cols, cols, sql.Identifier("public", table))
            if resolution in ("merge-duplicates", "ignore-duplicates"):
                if conflict_names:
                    target = sql.SQL(" ({})").format(sql.SQL(", ").join(sql.Identifier(n) for n in conflict_names))
                else:
                    target = sql.SQL(" on constraint {}").format(sql.Identifier(table + "_pkey"))
                if resolution == "merge-duplicates":
                    updates = sql.SQL(", ").join(sql.SQL("{} = excluded.{}").format(sql.Identifier(n), sql.Identifier(n))
                                                 for n in names)
                    statement += sql.SQL(" on conflict") + target + sql.SQL(" do update set ") + updates
                else:
                    statement += sql.SQL(" on conflict") + target + sql.SQL(" do nothing")
            statement = sql.SQL("with _w as ({} returning _t.*, (_t.xmax = 0) as _inserted) "
                                "select count(*) filter (where _inserted), count(*), "
                                "coalesce(json_agg({}), '[]')::text from _w").format(statement, shown)
            cur.execute(statement, (json.dumps(rows),))
            inserted, _, body = cur.fetchone()
            status = 201 if inserted or not rows else 200
            headers = {}
            if resolution:
                headers["Preference-Applied"] = "resolution=" + resolution
            return status, body.encode("utf-8") if representation else b"", headers
        return run

    def update_plan(self, table, columns, params, prefer):
        data = self.payload()
        if not isinstance(data, dict):
            raise rest_error(400, "PGRST102", "Empty or invalid json")
        for name in data:
            if name not in columns:
                raise rest_error(400, "PGRST204", "Could not find the '%s' column of '%s' in the schema cache"
                                 % (name, table))
        parts, values = self.conditions(table, columns, params)
        representation = prefer.get("return") == "representation"

        def run(cur):
            if not data:
                return 204 if not representation else 200, b"[]" if representation else b"", {}
            sets = sql.SQL(", ").join(sql.SQL("{} = _b.{}").format(sql.Identifier(n), sql.Identifier(n)) for n in data)
            statement = sql.SQL("with _w as (update {} as _t set {} from json_populate_record(null::{}, %s::json) _b{} "
                                "returning _t.*) select count(*), coalesce(json_agg(_w), '[]')::text from _w").format(
                sql.Identifier("public", table), sets, sql.Identifier("public", table), self.where(parts))
            cur.execute(statement, [json.dumps(data)] + values)
            count, body = cur.fetchone()
            headers = {"Content-Range": "0-%d/*" % (count - 1) if count else "*/*"}
            if representation:
                return 200, body.encode("utf-8"), headers
            return 204, b"", headers
        return run

    def delete_plan(self, table, columns, params, prefer):
        parts, values = self.conditions(table, columns, params)
        if not parts:
            raise rest_error(400, "21000", "DELETE requires a WHERE clause")
        representation = prefer.get("return") == "representation"

        def run(cur):
            statement = sql.SQL("with _w as (delete from {} as _t{} returning _t.*) "
                                "select count(*), coalesce(json_agg(_w), '[]')::text from _w").format(
                sql.Identifier("public", table), self.where(parts))
            cur.execute(statement, values)
            count, body = cur.fetchone()
            headers = {"Content-Range": "*/%d" % count if prefer.get("count") == "exact" else "*/*"}
            if representation:
                return 200, body.encode("utf-8"), headers
            return 204, b"", headers
        return run


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--pghost", required=True, help="folder of the PostgreSQL socket")
    parser.add_argument("--port", type=int, default=0, help="loopback port (0: a free one)")
    parser.add_argument("--port-file", help="write the port here once listening")
    opts = parser.parse_args()
    service = Service(opts.pghost, os.environ["VANTREL_CLOUD_KEY"], os.environ["VANTREL_STANDIN_CONTROL"],
                      os.environ["VANTREL_STANDIN_JWT_SECRET"])
    server = Server(("127.0.0.1", opts.port), Handler)
    server.service = service
    port = server.server_address[1]
    if opts.port_file:
        temp = opts.port_file + ".tmp"
        with open(temp, "w") as f:
            f.write(str(port))
        os.replace(temp, opts.port_file)
    sys.stderr.write("stand-in listening on 127.0.0.1:%d\n" % port)
    sys.stderr.flush()
    server.serve_forever()


if __name__ == "__main__":
    main()
