"""The service's own limits on connections: slow headers are cut, and the number open is capped,
while the core's requests still get through."""
import select
import socket
import time

from velkora_service.connection_guard import HEADER_SECONDS, MAX_CONNECTIONS


def closed_within(connection: socket.socket, seconds: float) -> bool:
    """Whether the service ends the connection within `seconds` (it sends nothing before)."""
    connection.settimeout(seconds)
    try:
        return connection.recv(1) == b""
    except ConnectionResetError:
        return True
    except socket.timeout:
        return False


def test_a_client_that_sends_its_headers_too_slowly_is_cut(start_service):
    service = start_service()
    with socket.create_connection(("127.0.0.1", service.port)) as slow:
        slow.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n")  # and never the empty line
        started = time.monotonic()
        assert closed_within(slow, HEADER_SECONDS + 5)
        assert time.monotonic() - started >= HEADER_SECONDS - 1
    assert service.request("GET", "/memories?query=&limit=1")[0] in (200, 401), "others are still served"


def test_connections_past_the_cap_are_closed_and_requests_get_through_once_some_end(start_service):
    service = start_service()
    held = [socket.create_connection(("127.0.0.1", service.port)) for _ in range(MAX_CONNECTIONS + 1)]
    try:
        # Whichever the service accepted last is past the cap: it is closed well before the
        # header time limit would close any of them.
        ended, _, _ = select.select(held, [], [], HEADER_SECONDS - 2)
        closed = [connection for connection in ended if closed_within(connection, 0.1)]
        assert closed, "one past the cap is closed at once"
    finally:
        for connection in held:
            connection.close()
    time.sleep(0.3)
    assert service.request("GET", "/memories?query=&limit=1")[0] in (200, 401)
    assert service.log().count("connections are open: new ones are closed") == 1
