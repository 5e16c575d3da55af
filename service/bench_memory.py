#!/usr/bin/env python3
"""Measures recall: picking the memory items for a message among 10,000 stored ones (in-process, on
the service's own store), and the time recall adds to a chat answer through the real service
(memory on against memory off, interleaved). Run with /usr/bin/python3; everything is local."""
import argparse
import asyncio
import http.client
import json
import random
import re
import statistics
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parent / "tests"))
from fake_model import FakeModel  # noqa: E402
from service_process import copy_service, free_port, launch, service_env, wait_until_accepting  # noqa: E402
from velkora_service import history_store, memory_store  # noqa: E402
from velkora_service.config import HISTORY_FILE_NAME  # noqa: E402
from velkora_service.embeddings import EmbeddingClient  # noqa: E402
from velkora_service.memory_recall import Recall  # noqa: E402
from velkora_service.memory_store import KINDS, MemoryStore  # noqa: E402
from velkora_service.model_client import ModelClient, ModelLink  # noqa: E402
from velkora_service.sqlite_worker import SqliteWorker  # noqa: E402

SUBJECTS = ["猫", "咖啡", "乌龙茶", "跑步", "吉他", "面试", "生日", "北京", "上海", "妈妈", "同事", "电影", "旅行",
            "考试", "搬家", "健身", "游戏", "小说", "编程", "摄影", "做饭", "火锅", "雨天", "音乐会", "医生", "周末"]
VERBS = ["喜欢", "讨厌", "计划去", "最近在学", "经常提到", "想要", "担心", "刚买了", "正在准备", "很在意"]
MESSAGES = ["我今天去跑步了，好累", "周末想看一部电影", "你还记得我的猫吗", "明天要面试，有点紧张",
            "推荐一首适合雨天的音乐", "我妈妈下周过生日", "最近编程学得怎么样了", "晚上吃火锅吧", "hello there",
            "好的"]


def item_text(rng: random.Random, n: int) -> str:
    return f"用户{rng.choice(VERBS)}{rng.choice(SUBJECTS)}和{rng.choice(SUBJECTS)}（第{n}条）"


def fill(path: Path, count: int, seed: int = 7) -> None:
    database = SqliteWorker(path)
    database.open([history_store.SCHEMA, memory_store.SCHEMA], memory_store.register_functions)
    rng = random.Random(seed)

    def insert(db):
        with db:
            db.executemany(
                "INSERT INTO memories (text, normalized, kind, importance, source) VALUES (?, ?, ?, ?, 'learned')",
                [(text, memory_store.normalized(text), rng.choice(KINDS), rng.randint(1, 5))
                 for text in (item_text(rng, n) for n in range(count))],
            )
    database.call_blocking(insert)
    database.close()


def percentile(values: list[float], share: float) -> float:
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def ms(seconds: float) -> str:
    return f"{seconds * 1000:.2f} ms"


async def measure_recall(path: Path, rounds: int) -> tuple[list[float], list[float], int]:
    """Per recall (the memory section of the system prompt): wall seconds, and CPU seconds of the
    process (all threads, so barely moved by other load)."""
    database = SqliteWorker(path)
    database.open([history_store.SCHEMA, memory_store.SCHEMA], memory_store.register_functions)
    store = MemoryStore(database)
    recall = Recall(store, EmbeddingClient(ModelClient(1)))
    link = ModelLink("openai", "http://127.0.0.1:9/v1", "fake", "")
    wall, cpu, found = [], [], 0
    try:
        for n in range(rounds):
            started, started_cpu = time.perf_counter(), time.process_time()
            _, count = await recall.section(MESSAGES[n % len(MESSAGES)], link)
            wall.append(time.perf_counter() - started)
            cpu.append(time.process_time() - started_cpu)
            found = max(found, count)
    finally:
        database.close()
    return wall, cpu, found


def request(port: int, method: str, path: str, body: dict) -> int:
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    try:
        connection.request(method, path, body=json.dumps(body), headers={"Content-Type": "application/json"})
        response = connection.getresponse()
        response.read()
        return response.status
    finally:
        connection.close()


RECALL_LOGGED = re.compile(r"recall took ([0-9.]+) ms")


def measure_chat(bin_dir: Path, model: FakeModel, chats: int) -> tuple[list[float], list[float], list[float]]:
    """Seconds per /chat with memory on and with it off, alternating, against a model that answers at
    once; and the seconds recall took inside each chat with memory on, as the service logs them."""
    port = free_port()
    process = launch(bin_dir, ["--port", str(port)], service_env())
    try:
        wait_until_accepting(process, port)
        model.answer_with(reply="好的。")
        timings = {True: [], False: []}
        for n in range(chats * 2):
            enabled = n % 2 == 0
            request(port, "PUT", "/memories/settings", {"enabled": enabled})
            body = {"message": MESSAGES[(n // 2) % len(MESSAGES)], "platform": "openai", "model": "fake",
                    "base_url": model.base_url("openai"), "api_key": "", "system_prompt": "你是桌面伙伴。"}
            started = time.perf_counter()
            assert request(port, "POST", "/chat", body) == 200
            timings[enabled].append(time.perf_counter() - started)
            time.sleep(0.2)  # let the background extraction pass before the next measurement
        logged = RECALL_LOGGED.findall((bin_dir / "python.log").read_text())
        return timings[True], timings[False], [float(ms) / 1000 for ms in logged[::2]]
    finally:
        process.terminate()
        process.wait(10)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--items", type=int, default=10_000)
    parser.add_argument("--rounds", type=int, default=300)
    parser.add_argument("--chats", type=int, default=60)
    options = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        bin_dir = copy_service(Path(scratch) / "bin")
        fill(bin_dir / HISTORY_FILE_NAME, options.items)
        recall, cpu, found = asyncio.run(measure_recall(bin_dir / HISTORY_FILE_NAME, options.rounds))
        print(f"recall over {options.items} items ({found} picked), {options.rounds} messages: "
              f"median {ms(statistics.median(recall))}, p90 {ms(percentile(recall, 0.9))}, max {ms(max(recall))}; "
              f"CPU median {ms(statistics.median(cpu))}, p90 {ms(percentile(cpu, 0.9))}")
        model = FakeModel().start()
        try:
            on, off, inside = measure_chat(bin_dir, model, options.chats)
        finally:
            model.stop()
        print(f"chat through the service, memory on: median {ms(statistics.median(on))}, "
              f"p90 {ms(percentile(on, 0.9))}; "
              f"off: median {ms(statistics.median(off))}, p90 {ms(percentile(off, 0.9))}")
        print(f"recall inside each chat with memory on (logged by the service): "
              f"median {ms(statistics.median(inside))}, p90 {ms(percentile(inside, 0.9))}")
        print(f"chat on minus off: median {ms(statistics.median(on) - statistics.median(off))}, "
              f"p90 {ms(percentile(on, 0.9) - percentile(off, 0.9))}")


if __name__ == "__main__":
    main()
