"""Work that follows a reply without delaying it (learning, summaries, embeddings): one job at a
time, in the order asked, so two merges never interleave."""
import asyncio
import logging
from typing import Awaitable, Callable

log = logging.getLogger("velkora.background")

Job = Callable[[], Awaitable[None]]


class Background:
    def __init__(self):
        self._jobs: asyncio.Queue[Job] = asyncio.Queue()
        self._runner: asyncio.Task | None = None

    def start(self) -> None:
        self._runner = asyncio.create_task(self._run())

    async def stop(self) -> None:
        if self._runner:
            self._runner.cancel()
            await asyncio.gather(self._runner, return_exceptions=True)

    def submit(self, job: Job) -> None:
        self._jobs.put_nowait(job)

    async def _run(self) -> None:
        while True:
            job = await self._jobs.get()
            try:
                await job()
            except Exception:  # a fault in one job must not end the others
                log.exception("Background job failed")
