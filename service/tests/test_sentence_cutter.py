import pytest

from velkora_service.sentence_cutter import SentenceCutter
from velkora_service.sentences import split_sentences


def cut(pieces: list[str]) -> list[tuple[int, str]]:
    """Each sentence with the number of pieces fed when it came out (len(pieces) + 1: at finish)."""
    cutter, out = SentenceCutter(), []
    for n, piece in enumerate(pieces, 1):
        out += [(n, sentence) for sentence in cutter.feed(piece)]
    return out + [(len(pieces) + 1, sentence) for sentence in cutter.finish()]


@pytest.mark.parametrize(
    ("pieces", "sentences"),
    [
        (["你好", "！今天", "天气不错。", "我们"], [(2, "你好！"), (4, "今天天气不错。"), (5, "我们")]),
        (["Hello there", ". ", "How are", " you?"], [(2, "Hello there."), (5, "How are you?")]),
        (["Pi is 3", ".", "14 today", ". Yes"], [(4, "Pi is 3.14 today."), (5, "Yes")]),
        (["Let's ", "go ", "out."], [(4, "Let's go out.")]),
        (["太好了…", "…我等你"], [(2, "太好了……"), (3, "我等你")]),
        (["Wait.", "..", " what?", "!"], [(3, "Wait..."), (5, "what?!")]),
        (["他说：“好的。", "”然后", "走了。"], [(2, "他说：“好的。”"), (4, "然后走了。")]),
        (["第一行\n", "第二行"], [(1, "第一行"), (3, "第二行")]),
        (["[hap", "py]你好！[s", "ad]可惜。"], [(2, "[happy]你好！"), (4, "[sad]可惜。")]),
        (["没有标点"], [(2, "没有标点")]),
        (["", "  "], []),
    ],
    ids=["chinese", "english", "decimal", "spaces-no-end", "ellipsis", "dots-and-marks", "closing-quote",
         "line-break", "split-tags", "no-final-mark", "nothing"],
)
def test_sentences_come_out_once_complete(pieces, sentences):
    assert cut(pieces) == sentences
    assert [sentence for _n, sentence in sentences] == split_sentences("".join(pieces))
