"""A port on the loopback address that nothing listens on, so no test touches the default 8888."""

import socket


def free_port() -> int:
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]
