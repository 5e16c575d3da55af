"""Mood tags: read per sentence, removed from the text, guessed when the model wrote none."""
import pytest

from velkora_service.moods import has_words, read_moods


@pytest.mark.parametrize("reply, text, moods", [
    ("[happy]今天天气真好！[sad]可惜我出不去。", "今天天气真好！可惜我出不去。", ["happy", "sad"]),
    ("你好。[surprised]真的吗？", "你好。真的吗？", ["neutral", "surprised"]),          # tag in the middle
    ("[shy]Thanks. [HAPPY] See you!", "Thanks. See you!", ["shy", "happy"]),           # spacing, case
    ("好的。[sleepy]", "好的。", ["neutral"]),                                          # tag at the end
    ("[angry][sad]唉。", "唉。", ["sad"]),                                              # the last of a run wins
    ("见 [1] 和 [joy] 两处。", "见 [1] 和 [joy] 两处。", ["neutral"]),                  # unknown tags stay text
    ("太好了，谢谢你！", "太好了，谢谢你！", ["happy"]),                                  # no tag: guessed
    ("嗯……让我想想。Hmm, maybe tomorrow?", "嗯……让我想想。Hmm, maybe tomorrow?", ["thinking"] * 3),
    ("对不起，我没听清。", "对不起，我没听清。", ["sad"]),
    ("[happy]", "", []),
])
def test_read_moods(reply, text, moods):
    mooded = read_moods(reply)
    assert mooded.text == text, reply
    assert [sentence.mood for sentence in mooded.sentences] == moods, reply
    assert "".join(sentence.text for sentence in mooded.sentences).replace(" ", "") == text.replace(" ", ""), reply


@pytest.mark.parametrize("text, words", [
    (" It", True),
    ("好", True),
    ("3", True),
    ("[happy]", False),                 # a tag says nothing
    (" [hap", False),                   # nor does one still being written
    ("[sad] 嗯", True),
    ("见 [1", True),                    # an unfinished bracket hides what follows it only
    ("\n\n", False),
    ("……！", False),
])
def test_has_words(text, words):
    assert has_words(text) is words
