"""Splits a reply into sentences, for Chinese and English punctuation alike, so it can be shown and
spoken piece by piece."""

# Always end a sentence (full-width forms, semicolons and the ellipsis included).
_ALWAYS_ENDS = set("。！？；…!?;")
# Ends a sentence only before white space or the end of the text: keeps 3.14, e.g. and example.com whole.
_ENDS_BEFORE_SPACE = set(".")
# Belong to the sentence they close: quotes and brackets after the final mark, as in 他说：“好。”
_CLOSERS = set("\"'”’」』）)]】》")


def split_sentences(text: str) -> list[str]:
    """The sentences of `text` in order, each with its closing punctuation, trimmed; never empty ones.

    Line breaks end a sentence too. Text without any final mark is one sentence.
    """
    sentences: list[str] = []
    start = 0
    i = 0
    while i < len(text):
        char = text[i]
        if char == "\n":
            sentences.append(text[start:i])
            start = i = i + 1
            continue
        ends_here = char in _ALWAYS_ENDS or (
            char in _ENDS_BEFORE_SPACE and (i + 1 == len(text) or text[i + 1].isspace() or text[i + 1] in _CLOSERS)
        )
        i += 1
        if ends_here:
            # Runs like "?!", "……" or "..." and the closers after them stay with this sentence.
            while i < len(text) and (text[i] in _ALWAYS_ENDS or text[i] in _ENDS_BEFORE_SPACE or text[i] in _CLOSERS):
                i += 1
            sentences.append(text[start:i])
            start = i
    sentences.append(text[start:])
    return [sentence.strip() for sentence in sentences if sentence.strip()]
