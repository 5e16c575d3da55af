"""The lines a started program writes, collected as they come, to wait for and to count."""

import threading
import time


class OutputLines:
    def __init__(self):
        self.lines = []
        self._seen = threading.Condition()

    def follow(self, process):
        """Collects `process`'s standard output from now on, in place of what came before."""
        with self._seen:
            self.lines.clear()
        threading.Thread(target=self._collect, args=(process,), daemon=True).start()

    def _collect(self, process):
        for line in process.stdout:
            with self._seen:
                self.lines.append(line.rstrip("\n"))
                self._seen.notify_all()

    def wait_for(self, text, timeout, process):
        """Waits until a line contains `text`; fails when `process` ends first or time runs out."""
        deadline = time.monotonic() + timeout
        with self._seen:
            while not any(text in line for line in self.lines):
                left = deadline - time.monotonic()
                assert left > 0 and process.poll() is None, f"no line {text!r}; output: {self.lines}"
                self._seen.wait(min(left, 0.1))

    def count(self, text):
        with self._seen:
            return sum(text in line for line in self.lines)
