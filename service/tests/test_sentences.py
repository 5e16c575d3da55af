import pytest

from velkora_service.sentences import split_sentences


@pytest.mark.parametrize(
    ("text", "sentences"),
    [
        ("你好！今天天气不错。我们出去走走吧？", ["你好！", "今天天气不错。", "我们出去走走吧？"]),
        ("Hello there. How are you? Fine!", ["Hello there.", "How are you?", "Fine!"]),
        ("真的吗？！太好了……我等你", ["真的吗？！", "太好了……", "我等你"]),
        ("Wait... what?! OK", ["Wait...", "what?!", "OK"]),
        ("他说：“好的。”然后走了。", ["他说：“好的。”", "然后走了。"]),
        ('She said "yes." Then left.', ['She said "yes."', "Then left."]),
        ("Pi is 3.14, see example.com today.", ["Pi is 3.14, see example.com today."]),
        ("第一行\n第二行\n\n  ", ["第一行", "第二行"]),
        ("先做这个；再做那个", ["先做这个；", "再做那个"]),
        ("中文句子。English sentence. 混合！", ["中文句子。", "English sentence.", "混合！"]),
        ("没有标点", ["没有标点"]),
        ("", []),
        ("   \n ", []),
        ("。。。", ["。。。"]),
    ],
)
def test_split_sentences(text, sentences):
    assert split_sentences(text) == sentences
