"""Why the microphone or recognition cannot be used: the service's own (Chinese) text, a stable code
the pages show in their language, and the technical detail that needs no translation."""
from dataclasses import dataclass


@dataclass(frozen=True)
class VoiceProblem:
    code: str
    text: str
    detail: str = ""

    def __str__(self) -> str:
        return self.text


def problem_answer(problem: VoiceProblem | None) -> dict:
    if problem is None:
        return {"problem": None, "problem_code": None, "problem_detail": None}
    return {"problem": problem.text, "problem_code": problem.code, "problem_detail": problem.detail}


NO_PYAUDIO = VoiceProblem("no_pyaudio", "没有安装 python3-pyaudio")
NO_MICROPHONE = VoiceProblem("no_microphone", "没有找到麦克风")


def cannot_open(error: Exception) -> VoiceProblem:
    return VoiceProblem("microphone_unopenable", f"无法打开麦克风：{error}", str(error))


def recognition_unavailable(text: str) -> VoiceProblem:
    return VoiceProblem("recognition_unavailable", text)
