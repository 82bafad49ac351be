"""The stand-in's authentication as the program meets it: the browser's trip
through authorize and the provider's approval, the PKCE code exchange, token
renewal with rotation and reuse detection, the user record and sign-out.
Run inside cloud-env.sh."""

import base64
import hashlib
import secrets
import threading
import time
import unittest
import urllib.parse

from standin_client import URL, control, new_user, read, request

API = {"X-Supabase-Api-Version": "2024-01-01"}


def challenge_of(verifier):
    return base64.urlsafe_b64encode(hashlib.sha256(verifier.encode()).digest()).rstrip(b"=").decode()


def browser_sign_in(challenge=None, email="ann@example.com", deny=False, redirect="korvel://auth-callback"):
    """Follows the redirects a browser follows; answers the final address."""
    query = {"provider": "google", "redirect_to": redirect}
    if challenge:
        query.update(code_challenge=challenge, code_challenge_method="s256")
    first = request("GET", "/auth/v1/authorize?" + urllib.parse.urlencode(query), apikey=False)
    assert first.status == 302, first.body
    consent = urllib.parse.urlsplit(first.header("Location"))
    assert URL.endswith(consent.netloc)
    extra = {"deny": "1"} if deny else {"email": email}
    second = request("GET", consent.path + "?" + consent.query + "&" + urllib.parse.urlencode(extra), apikey=False)
    assert second.status == 302, second.body
    return second.header("Location")


def exchange(code, verifier):
    return request("POST", "/auth/v1/token?grant_type=pkce", {"auth_code": code, "code_verifier": verifier},
                   headers=API)


def refresh(token):
    return request("POST", "/auth/v1/token?grant_type=refresh_token", {"refresh_token": token}, headers=API)


class SignIn(unittest.TestCase):
    def setUp(self):
        control("POST", "reset")

    def test_pkce_sign_in_gives_a_session_for_the_approved_user(self):
        verifier = secrets.token_urlsafe(48)
        callback = browser_sign_in(challenge_of(verifier))
        self.assertTrue(callback.startswith("korvel://auth-callback?code="), callback)
        code = urllib.parse.parse_qs(urllib.parse.urlsplit(callback).query)["code"][0]
        answer = exchange(code, verifier)
        self.assertEqual(answer.status, 200, answer.body)
        session = answer.json()
        self.assertEqual(session["user"]["email"], "ann@example.com")
        self.assertEqual(session["token_type"], "bearer")
        user = request("GET", "/auth/v1/user", token=session["access_token"], headers=API)
        self.assertEqual((user.status, user.json()["id"]), (200, session["user"]["id"]))
        avatar = urllib.parse.urlsplit(user.json()["user_metadata"]["avatar_url"])
        self.assertEqual(request("GET", avatar.path, apikey=False).header("Content-Type"), "image/png")
        # The code is good once.
        self.assertEqual(exchange(code, verifier).json()["code"], "flow_state_not_found")

    def test_refused_exchanges(self):
        verifier = secrets.token_urlsafe(48)
        code = urllib.parse.parse_qs(urllib.parse.urlsplit(browser_sign_in(challenge_of(verifier))).query)["code"][0]
        cases = [
            ("wrong verifier", code, secrets.token_urlsafe(48), 400, "bad_code_verifier"),
            ("unknown code", "00000000-0000-4000-8000-000000000000", verifier, 404, "flow_state_not_found"),
            ("empty verifier", code, "", 400, "validation_failed"),
        ]
        for name, c, v, status, error in cases:
            with self.subTest(name):
                answer = exchange(c, v)
                self.assertEqual((answer.status, answer.json()["code"]), (status, error))
        self.assertEqual(exchange(code, "").header("X-Supabase-Api-Version"), "2024-01-01")
        control("POST", "config", {"code_ttl": 0})
        answer = exchange(code, verifier)
        self.assertEqual((answer.status, answer.json()["code"]), (422, "flow_state_expired"))

    def test_denied_approval_and_foreign_redirect(self):
        callback = browser_sign_in(challenge_of("v" * 43), deny=True)
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(callback).query)
        self.assertTrue(callback.startswith("korvel://auth-callback?"))
        self.assertEqual(query["error"], ["access_denied"])
        self.assertNotIn("code", query)
        elsewhere = browser_sign_in(challenge_of("v" * 43), redirect="https://attacker.example/cb")
        self.assertTrue(elsewhere.startswith("http://localhost:3000?code="), elsewhere)

    def test_implicit_flow_puts_tokens_in_the_fragment(self):
        callback = browser_sign_in()
        fragment = dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(callback).fragment))
        self.assertEqual(sorted(fragment), ["access_token", "expires_at", "expires_in", "refresh_token", "token_type"])
        self.assertEqual(read("tasks", fragment["access_token"]).status, 200)


class Renewal(unittest.TestCase):
    def setUp(self):
        control("POST", "reset")
        control("POST", "config", {"refresh_reuse_interval": 0})
        self.session = new_user("ann@example.com")

    def test_rotation_and_reuse(self):
        first = self.session["refresh_token"]
        renewed = refresh(first).json()
        self.assertNotEqual(renewed["refresh_token"], first)
        # The parent of the active token gets the active one back (an answer lost on the way) ...
        again = refresh(first).json()
        self.assertEqual(again["refresh_token"], renewed["refresh_token"])
        third = refresh(renewed["refresh_token"]).json()["refresh_token"]
        # ... but an older one is a stolen token: the whole session ends.
        reused = refresh(first)
        self.assertEqual((reused.status, reused.json()["code"]), (400, "refresh_token_already_used"))
        for token in (third, renewed["refresh_token"]):
            self.assertEqual(refresh(token).status, 400)
        self.assertEqual(request("GET", "/auth/v1/user", token=renewed["access_token"], headers=API).json()["code"],
                         "session_not_found")

    def test_short_lived_tokens_and_renewal(self):
        control("POST", "config", {"access_token_ttl": 1})
        session = new_user("ann@example.com")
        self.assertEqual(session["expires_in"], 1)
        time.sleep(1.1)
        self.assertEqual(read("tasks", session["access_token"]).json()["code"], "PGRST303")
        self.assertEqual(request("GET", "/auth/v1/user", token=session["access_token"], headers=API).json()["code"],
                         "bad_jwt")
        control("POST", "config", {"access_token_ttl": 3600})
        fresh = refresh(session["refresh_token"]).json()
        self.assertEqual(read("tasks", fresh["access_token"]).status, 200)

    def test_logout_ends_the_session(self):
        token = self.session["access_token"]
        self.assertEqual(request("POST", "/auth/v1/logout?scope=global", token=token, headers=API).status, 204)
        self.assertEqual(request("GET", "/auth/v1/user", token=token, headers=API).json()["code"], "session_not_found")
        self.assertEqual(refresh(self.session["refresh_token"]).json()["code"], "refresh_token_not_found")
        self.assertEqual(request("GET", "/auth/v1/user", headers=API).json()["code"], "no_authorization")

    def test_error_body_without_the_api_version_header(self):
        answer = request("POST", "/auth/v1/token?grant_type=refresh_token", {"refresh_token": "nope"})
        self.assertEqual(answer.json(), {"code": 400, "error_code": "refresh_token_not_found",
                                         "msg": "Invalid Refresh Token: Refresh Token Not Found"})


class Faults(unittest.TestCase):
    def setUp(self):
        control("POST", "reset")
        self.token = new_user("ann@example.com")["access_token"]

    def test_status_drop_and_hold(self):
        control("POST", "faults", [{"method": "GET", "path": "/rest/v1/tags", "action": "status", "status": 500,
                                    "times": 1},
                                   {"method": "GET", "path": "/rest/v1/tasks", "query": "offset=1000",
                                    "action": "drop"}])
        self.assertEqual(read("tags", self.token).status, 500)
        self.assertEqual(read("tags", self.token).status, 200)
        with self.assertRaises(Exception):
            read("tasks", self.token, "select=*&offset=1000")
        self.assertEqual(read("tasks", self.token, "select=*&offset=0").status, 200)
        log = control("GET", "requests")
        self.assertEqual([(r["path"], r["status"]) for r in log][-4:],
                         [("/rest/v1/tags", 500), ("/rest/v1/tags", 200), ("/rest/v1/tasks", "dropped"),
                          ("/rest/v1/tasks", 200)])

    def test_hold_until_released(self):
        control("POST", "faults", {"method": "GET", "path": "/rest/v1/projects", "action": "hold", "times": 1})
        answers = []
        reader = threading.Thread(target=lambda: answers.append(read("projects", self.token).status))
        reader.start()
        deadline = time.time() + 10
        while control("GET", "held")["held"] != 1 and time.time() < deadline:
            time.sleep(0.02)
        self.assertEqual(answers, [])
        self.assertEqual(control("POST", "release")["released"], 1)
        reader.join(10)
        self.assertEqual(answers, [200])


if __name__ == "__main__":
    unittest.main(verbosity=2)
