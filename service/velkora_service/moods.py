"""The companion's mood per sentence: read from the model's [mood] tags, else guessed from the words.

The model is asked to open each part of its reply with one tag from MOODS, e.g.
"[happy]今天天气真好！[sad]可惜我出不去。". Known tags are removed from everything shown, spoken and
remembered; anything else in square brackets is ordinary text and stays.
"""
import re
from dataclasses import dataclass

from .sentences import split_sentences

MOODS = ("neutral", "happy", "sad", "angry", "surprised", "shy", "thinking", "sleepy")
NEUTRAL = "neutral"

PROMPT = (
    "Start each part of your reply with one mood tag in square brackets, chosen from: "
    + ", ".join(MOODS)
    + ". Example: [happy]今天天气真好！[sad]可惜我出不去。 Only these tags; never explain them."
)

_TAG = re.compile(r"\[(" + "|".join(MOODS) + r")\]", re.IGNORECASE)

# Checked in order: the first mood with a cue in the sentence wins.
_CUES: tuple[tuple[str, tuple[str, ...]], ...] = (
    ("angry", ("生气", "气死", "讨厌", "可恶", "哼", "angry", "annoyed", "furious", "😠", "😡", "💢")),
    ("sad", ("难过", "伤心", "可惜", "遗憾", "抱歉", "对不起", "呜", "sad", "sorry", "unfortunately", "😢", "😭", "😞")),
    ("surprised", ("哇", "天哪", "居然", "竟然", "真的吗", "wow", "really?", "no way", "😮", "😲", "!?", "！？")),
    ("shy", ("害羞", "不好意思", "脸红", "blush", "embarrass", "😳", "☺")),
    ("sleepy", ("困", "好累", "晚安", "睡觉", "sleepy", "tired", "good night", "😴", "🥱")),
    ("thinking", ("让我想想", "嗯……", "也许", "或许", "hmm", "let me think", "maybe", "perhaps", "🤔")),
    ("happy", ("开心", "高兴", "太好了", "哈哈", "喜欢", "好棒", "谢谢", "happy", "glad", "great", "love",
               "haha", "thank", "😊", "😄", "😀", "🥰", "❤", "^_^")),
)


@dataclass(frozen=True)
class Sentence:
    text: str
    mood: str


@dataclass(frozen=True)
class MoodedReply:
    text: str  # the reply without its tags: what is shown, spoken and remembered
    sentences: tuple[Sentence, ...]


def has_words(text: str) -> bool:
    """Whether `text`, its mood tags (a tag still being written too) left out, has a letter or digit."""
    text = _TAG.sub("", text)
    opened = text.rfind("[")
    if opened >= 0 and "]" not in text[opened:]:
        text = text[:opened]
    return any(char.isalnum() for char in text)


def guess_mood(text: str) -> str:
    lowered = text.lower()
    for mood, cues in _CUES:
        if any(cue in lowered for cue in cues):
            return mood
    return NEUTRAL


def read_moods(reply: str) -> MoodedReply:
    """Splits `reply` at its mood tags; a sentence before any tag, or in a reply without tags, gets a guess."""
    parts = _TAG.split(reply)
    # parts alternates text and tag: [before, tag, text, tag, text, ...]
    segments = [(None, parts[0])] + [(parts[i].lower(), parts[i + 1]) for i in range(1, len(parts), 2)]
    sentences = [
        Sentence(sentence, mood or guess_mood(sentence))
        for mood, segment in segments
        for sentence in split_sentences(segment)
    ]
    return MoodedReply(_join(segment for _mood, segment in segments), tuple(sentences))


def _join(segments) -> str:
    text = ""
    for segment in (segment.strip() for segment in segments):
        if not segment:
            continue
        # Words need a space between them; Chinese sentences do not.
        needs_space = text and text[-1].isascii() and not text[-1].isspace() and segment[0].isascii()
        text += (" " if needs_space else "") + segment
    return text


class MoodStream:
    """read_moods for a reply arriving sentence by sentence: a sentence without a tag of its own keeps
    the mood of the last tag, as it would in the whole reply."""

    def __init__(self):
        self._tag = ""

    def read(self, raw_sentence: str) -> tuple[Sentence, ...]:
        starts_tagged = _TAG.match(raw_sentence.lstrip()) is not None
        text = raw_sentence if starts_tagged or not self._tag else f"[{self._tag}]{raw_sentence}"
        tags = _TAG.findall(raw_sentence)
        if tags:
            self._tag = tags[-1].lower()
        return read_moods(text).sentences
