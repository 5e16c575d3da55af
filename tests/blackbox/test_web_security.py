"""Who may reach the web shell, and what it serves under a window's address."""

import gzip
import http.client
import re
import socket

import aiohttp
import pytest

WRONG_TOKEN = "0" * 64


# Each case: (what it is, function app -> (path, headers, send the token in the query)).
REFUSED = [
    ("no token", lambda app: ("/windows", {}, False)),
    ("wrong token", lambda app: (f"/windows?token={WRONG_TOKEN}", {}, False)),
    ("token with a letter changed",
     lambda app: (f"/windows?token={app.token[:-1]}{'0' if app.token[-1] != '0' else '1'}", {}, False)),
    ("token one digit short", lambda app: (f"/windows?token={app.token[:-1]}", {}, False)),
    ("token in another cookie's name",
     lambda app: ("/windows", {"Cookie": f"velkora_token_{app.port + 1}={app.token}"}, False)),
    ("wrong token in the cookie",
     lambda app: ("/windows", {"Cookie": f"velkora_token_{app.port}={WRONG_TOKEN}"}, False)),
    ("foreign Host", lambda app: ("/windows", {"Host": f"example.com:{app.port}"}, True)),
    ("rebinding Host", lambda app: ("/windows", {"Host": f"evil.example:{app.port}"}, True)),
    ("Host without port", lambda app: ("/windows", {"Host": "127.0.0.1"}, True)),
    ("Host with another port", lambda app: ("/windows", {"Host": f"127.0.0.1:{app.port + 1}"}, True)),
    ("no Host", lambda app: ("/windows", {"Host": None}, True)),
    ("foreign Origin", lambda app: ("/windows", {"Origin": "http://evil.example"}, True)),
    ("Origin of another port", lambda app: ("/windows", {"Origin": f"http://127.0.0.1:{app.port + 1}"}, True)),
    ("https Origin", lambda app: ("/windows", {"Origin": f"https://127.0.0.1:{app.port}"}, True)),
    ("null Origin", lambda app: ("/windows", {"Origin": "null"}, True)),
    ("foreign Origin on a page", lambda app: ("/main/index.html", {"Origin": "http://evil.example"}, True)),
]

ALLOWED = [
    ("token in the query", lambda app: ("/windows", {}, True)),
    ("Host localhost", lambda app: ("/windows", {"Host": f"localhost:{app.port}"}, True)),
    ("own Origin", lambda app: ("/windows", {"Origin": f"http://127.0.0.1:{app.port}"}, True)),
    ("own Origin as localhost", lambda app: ("/windows", {"Origin": f"http://localhost:{app.port}"}, True)),
    ("token only in the cookie",
     lambda app: ("/windows", {"Cookie": f"other=1; velkora_token_{app.port}={app.token}"}, False)),
]


@pytest.mark.parametrize("case, request_for", REFUSED, ids=[case for case, _ in REFUSED])
def test_requests_without_the_right_token_host_or_origin_are_refused(shared_app, case, request_for):
    path, headers, with_token = request_for(shared_app)
    for method in ("GET", "POST"):
        answer = shared_app.request(method, path, headers, token=with_token)
        assert answer.status == 403, f"{case}: {method} {path} {headers} gave {answer.status} {answer.body!r}"


@pytest.mark.parametrize("case, request_for", ALLOWED, ids=[case for case, _ in ALLOWED])
def test_requests_with_the_token_from_this_machine_are_allowed(shared_app, case, request_for):
    path, headers, with_token = request_for(shared_app)
    answer = shared_app.get(path, headers, token=with_token)
    assert answer.status == 200, f"{case}: GET {path} {headers} gave {answer.status} {answer.body!r}"


def test_token_in_the_query_sets_a_strict_http_only_cookie_that_then_suffices(shared_app):
    answer = shared_app.get("/")
    assert answer.status == 200
    cookies = answer.headers.get_all("Set-Cookie") or []
    name = f"velkora_token_{shared_app.port}"
    cookie = next((c for c in cookies if c.startswith(name + "=")), None)
    assert cookie is not None, f"no {name} cookie in {cookies}"
    parts = [part.strip() for part in cookie.split(";")]
    assert parts[0] == f"{name}={shared_app.token}", cookie
    attributes = {part.lower() for part in parts[1:]}
    assert "httponly" in attributes, cookie
    assert "samesite=strict" in attributes, cookie

    with_cookie = shared_app.get("/windows", {"Cookie": parts[0]}, token=False)
    assert with_cookie.status == 200, f"cookie alone refused: {with_cookie.body!r}"
    assert not with_cookie.headers.get_all("Set-Cookie"), "cookie set again without a token in the query"


def test_foreign_requests_never_learn_the_token(shared_app):
    for headers in ({"Host": f"evil.example:{shared_app.port}"}, {"Origin": "http://evil.example"}):
        answer = shared_app.get("/", headers)
        assert answer.status == 403, headers
        assert shared_app.token.encode() not in answer.body, f"{headers}: token in the body"
        assert not answer.headers.get_all("Set-Cookie"), f"{headers}: cookie set"


def test_a_refusal_on_a_reused_connection_hands_out_no_cookie(shared_app):
    # A browser reuses one connection for requests of different pages to the same address.
    connection = http.client.HTTPConnection("127.0.0.1", shared_app.port, timeout=10)
    try:
        connection.request("GET", f"/windows?token={shared_app.token}")
        first = connection.getresponse()
        first.read()
        assert first.status == 200 and first.getheader("Set-Cookie"), "the token request set no cookie"
        for case, headers in [("foreign Origin", {"Origin": "http://evil.example"}),
                              ("no token", {})]:
            connection.request("GET", "/windows", headers=headers)
            refused = connection.getresponse()
            refused.read()
            assert refused.status == 403, f"{case}: {refused.status}"
            assert refused.getheader("Set-Cookie") is None, \
                f"{case}: a refused request was handed the token: {refused.getheader('Set-Cookie')}"
    finally:
        connection.close()


@pytest.mark.parametrize("path", ["/windows", "/", "/main/index.html"])
def test_head_answers_carry_no_body(shared_app, path):
    # HEAD and GET pipelined on one connection: whatever follows the HEAD answer's header must be
    # the GET answer, or the client would read a stray body as the next answer.
    host = f"127.0.0.1:{shared_app.port}"
    requests = (f"HEAD {path}?token={shared_app.token} HTTP/1.1\r\nHost: {host}\r\n\r\n"
                f"GET /windows?token={shared_app.token} HTTP/1.1\r\nHost: {host}\r\nConnection: close\r\n\r\n")
    with socket.create_connection(("127.0.0.1", shared_app.port), timeout=10) as connection:
        connection.sendall(requests.encode())
        received = b""
        while chunk := connection.recv(65536):
            received += chunk
    head, _, rest = received.partition(b"\r\n\r\n")
    assert head.startswith(b"HTTP/1.1 200"), f"HEAD {path}: {head[:100]!r}"
    assert rest.startswith(b"HTTP/1.1 200"), f"HEAD {path} was followed by {rest[:80]!r}"


# Bridge upgrades: (what it is, function app -> (url, extra headers), expected status).
REFUSED_UPGRADES = [
    ("no token", lambda app: (app.bridge_url("main", token=False), {}), 403),
    ("wrong token", lambda app: (app.bridge_url("main", token=False) + f"&token={WRONG_TOKEN}", {}), 403),
    ("foreign Origin", lambda app: (app.bridge_url("main"), {"Origin": "http://evil.example"}), 403),
    ("rebinding Host", lambda app: (app.bridge_url("main"), {"Host": f"evil.example:{app.port}"}), 403),
    ("unknown label", lambda app: (app.bridge_url("nosuch"), {}), 404),
    ("no label", lambda app: (f"ws://127.0.0.1:{app.port}/bridge?token={app.token}", {}), 404),
    ("other path", lambda app: (f"ws://127.0.0.1:{app.port}/main/index.html?token={app.token}", {}), 404),
]


@pytest.mark.parametrize("case, upgrade_for, status", REFUSED_UPGRADES, ids=[c for c, _, _ in REFUSED_UPGRADES])
def test_bridge_upgrades_are_refused_without_token_or_window(shared_app, event_loop_thread, case, upgrade_for, status):
    url, headers = upgrade_for(shared_app)

    async def connect():
        async with aiohttp.ClientSession() as session:
            try:
                ws = await session.ws_connect(url, headers=headers)
            except aiohttp.WSServerHandshakeError as refused:
                return refused.status
            await ws.close()
            return 101

    assert event_loop_thread.run(connect()) == status, f"{case}: upgrade of {url} with {headers}"
    assert shared_app.call("get_note", {"id": 1})["ok"] is None, f"{case}: shell stopped answering"


def test_a_bridge_upgrade_may_carry_the_token_in_the_cookie_only(shared_app, event_loop_thread):
    async def connect():
        async with aiohttp.ClientSession() as session:
            headers = {"Cookie": f"velkora_token_{shared_app.port}={shared_app.token}",
                       "Origin": f"http://127.0.0.1:{shared_app.port}"}
            async with session.ws_connect(shared_app.bridge_url("main", token=False), headers=headers) as ws:
                await ws.send_json({"id": 1, "cmd": "get_note", "args": {"id": 1}})
                return await ws.receive_json(timeout=10)

    assert event_loop_thread.run(connect()) == {"id": 1, "ok": None}


@pytest.mark.parametrize("path", ["/main/index.html?view=live2d", "/main/", "/main", "/main/index.html"])
def test_window_pages_are_served_under_an_existing_label(shared_app, path):
    answer = shared_app.get(path, {"Accept-Encoding": "identity"})
    assert answer.status == 200, f"{path}: {answer.status}"
    assert answer.headers["Content-Type"].startswith("text/html"), f"{path}: {answer.headers['Content-Type']}"
    assert b'<div id="app">' in answer.body, f"{path}: not the front end's page"


def test_page_scripts_load_from_the_window_prefix(shared_app):
    page = shared_app.get("/main/index.html", {"Accept-Encoding": "identity"}).body.decode()
    scripts = re.findall(r'src="\./(assets/[^"]+\.js)"', page)
    assert scripts, f"no script in {page}"
    for script in scripts:
        answer = shared_app.get(f"/main/{script}", {"Accept-Encoding": "identity"})
        assert answer.status == 200, f"{script}: {answer.status}"
        assert "javascript" in answer.headers["Content-Type"], f"{script}: {answer.headers['Content-Type']}"


@pytest.mark.parametrize("path", [
    "/nosuch/index.html",
    "/settings/index.html",
    "/note-1/index.html",
    "/main/nope.js",
    "/main/assets/nope.js",
    "/index.html",
    "/main/../windows",
    "/main/../../etc/passwd",
    "/main/%2e%2e/%2e%2e/etc/passwd",
    "/main/..%2f..%2fetc%2fpasswd",
    "/main/assets/../index.html",
    "/main//etc/passwd",
    "/main/%2fetc%2fpasswd",
])
def test_unknown_labels_assets_and_traversal_attempts_are_not_found(shared_app, path):
    answer = shared_app.get(path, {"Accept-Encoding": "identity"})
    assert answer.status == 404, f"{path}: {answer.status} {answer.body[:200]!r}"


def test_assets_are_gzipped_only_for_clients_that_accept_it(shared_app):
    plain = shared_app.get("/main/index.html", {"Accept-Encoding": "identity"})
    assert plain.status == 200
    assert plain.headers.get("Content-Encoding") is None, "compressed for a client that did not ask"

    packed = shared_app.get("/main/index.html", {"Accept-Encoding": "gzip, deflate"})
    assert packed.status == 200
    assert packed.headers.get("Content-Encoding") == "gzip", packed.headers
    assert int(packed.headers["Content-Length"]) == len(packed.body)
    assert gzip.decompress(packed.body) == plain.body, "gzip body differs from the plain one"


def test_start_page_links_every_window(shared_app):
    answer = shared_app.get("/")
    assert answer.status == 200
    assert answer.headers["Content-Type"].startswith("text/html")
    for window in shared_app.windows().values():
        assert window["url"].replace("&", "&amp;") in answer.body.decode(), f"no link to {window['url']}"
