"""The HTTP and WebSocket routes (/set_setting, /chat, /memories, /conversation, /ai/*, /voice/*, /transcribe, /ws),
behind the local-only guard."""
import logging

import aiohttp
from aiohttp import web

from . import ai_probe, voice_check
from .chat import ChatError, ChatService, parse_chat_request
from .companion_memory import CompanionMemory
from .config import FOLD_BATCH, HISTORY_WINDOW, ServiceConfig
from .events import EventHub
from .guard import local_only
from .history_store import HistoryStore
from .listener import Listener
from .http_json import json_answer, json_body
from .conversation_routes import conversation_routes
from .memory_routes import memory_routes
from .memory_store import MemoryStore
from .model_client import ModelClient
from .settings import VOICE_OFF, SettingsError, SettingsState
from .speech import SpeechEngines
from .speech_player import SpeechPlayer
from .sqlite_worker import SqliteWorker
from .transcribe_route import MAX_BODY_BYTES, transcribe_routes
from .tool_desk import ToolDesk
from .transcriber import Transcriber
from .voice_input import VoiceInput
from .voice_routes import voice_routes

log = logging.getLogger("velkora.app")

SET_SETTING_SHAPE = '请求体应为 JSON 对象 {"key": 字符串, "value": 字符串（设置记录的 JSON 文本）}'


def _result(success: bool, message: str) -> web.Response:
    return json_answer({"success": success, "message": message, "data": None})


def build_app(config: ServiceConfig, database: SqliteWorker) -> web.Application:
    settings = SettingsState()
    hub = EventHub()
    engines = SpeechEngines()
    speaker = SpeechPlayer(hub, settings, engines, config.tts_done_timeout_seconds)
    history = HistoryStore(database, HISTORY_WINDOW, FOLD_BATCH)
    memories = MemoryStore(database)
    client = ModelClient(config.llm_timeout_seconds)
    memory = CompanionMemory(memories, history, client)
    chat = ChatService(history, memory, client, hub, speaker, ToolDesk(hub))
    hub.on_interrupt = speaker.interrupt
    hub.on_speak = speaker.say
    voice_input = VoiceInput()
    transcriber = Transcriber(settings, client, config.llm_timeout_seconds)
    listener = Listener(settings, transcriber, chat, hub, speaker)
    hub.on_push_to_talk = listener.push_to_talk

    async def set_setting(request: web.Request) -> web.Response:
        body = await json_body(request)
        if not (isinstance(body, dict) and isinstance(body.get("key"), str) and isinstance(body.get("value"), str)):
            return web.Response(status=400, text=SET_SETTING_SHAPE)
        key = body["key"]
        try:
            record = settings.apply(key, body["value"])
        except SettingsError as error:
            log.warning("Refused settings record: %s", error)
            return _result(False, str(error))
        if key == "backend_settings":
            return _result(True, "backend_settings 格式正确；端口由 Velkora 程序自己管理，本服务不使用它")
        notes = [f"已应用 {key}"]
        if key == "voice_settings":
            notes.append(engines.describe(record.tts_engine) if record.enable_voice else "语音已关闭")
            missing = voice_input.check(record)
            cannot_listen = listener.apply(VOICE_OFF if missing else record)
            notes.append(missing or cannot_listen)
        return _result(True, "；".join(note for note in notes if note))

    async def chat_reply(request: web.Request) -> web.Response:
        try:
            reply = await chat.reply(parse_chat_request(await json_body(request)))
        except ChatError as error:
            return web.Response(status=error.status, text=error.text)
        return json_answer({"reply": reply})

    async def probe(request: web.Request, check) -> web.Response:
        try:
            body = await request.json()
        except ValueError:
            body = None
        # No proxy from the environment, as for chat: a local server must be reached directly.
        async with aiohttp.ClientSession(trust_env=False) as session:
            try:
                answer = await check(session, body)
            except ai_probe.ProbeError as error:
                log.info("AI check %s failed: %s %s", request.path, error.kind, error.detail)
                answer = ai_probe.failure(error)
        return json_answer(answer)

    async def ai_models(request: web.Request) -> web.Response:
        return await probe(request, ai_probe.list_models)

    async def ai_test(request: web.Request) -> web.Response:
        return await probe(
            request, lambda session, body: ai_probe.test_chat(session, body, config.llm_timeout_seconds)
        )

    async def voice(request: web.Request, check) -> web.Response:
        try:
            answer = await check(engines, await json_body(request))
        except voice_check.VoiceCheckError as error:
            return web.Response(status=400, text=str(error))
        return json_answer(answer)

    async def on_startup(_app: web.Application) -> None:
        await client.start()
        memory.start()
        speaker.start()
        listener.start()

    async def on_shutdown(_app: web.Application) -> None:
        await hub.close_all()

    async def on_cleanup(_app: web.Application) -> None:
        await listener.stop()
        transcriber.close()
        await speaker.stop()
        await memory.stop()
        await client.close()

    app = web.Application(middlewares=[local_only(config.port, config.token)], client_max_size=MAX_BODY_BYTES)
    app.router.add_post("/set_setting", set_setting)
    app.router.add_post("/chat", chat_reply)
    app.router.add_routes(memory_routes(memories))
    app.router.add_routes(conversation_routes(history))
    app.router.add_post("/ai/models", ai_models)
    app.router.add_post("/ai/test", ai_test)
    app.router.add_post("/voice/check", lambda request: voice(request, voice_check.check))
    app.router.add_post("/voice/preview", lambda request: voice(request, voice_check.preview))
    app.router.add_routes(transcribe_routes(transcriber))
    app.router.add_routes(voice_routes(settings, transcriber))
    app.router.add_get("/ws", hub.handle)
    app.on_startup.append(on_startup)
    app.on_shutdown.append(on_shutdown)
    app.on_cleanup.append(on_cleanup)
    return app
