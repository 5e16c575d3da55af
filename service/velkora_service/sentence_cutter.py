"""Cuts text that arrives piece by piece into sentences as soon as each is complete, the way
split_sentences cuts a whole text."""
from .sentences import split_sentences


class SentenceCutter:
    def __init__(self):
        self._pending = ""

    def feed(self, piece: str) -> list[str]:
        """The sentences `piece` completes. A sentence is complete once text after it has begun, or
        white space follows it: until then a "." may be a decimal point and closing marks may follow."""
        self._pending += piece
        # Past white space nothing can join the last sentence any more; whether it has ended shows
        # in whether any word after it would start a new one.
        probe = "x" if self._pending[-1:].isspace() else ""
        sentences = split_sentences(self._pending + probe)
        if not sentences:
            return []
        if probe:
            last = sentences.pop()
            if last == probe:
                self._pending = ""
                return sentences
            sentences.append(last[: -len(probe)])
        last = sentences.pop()
        self._pending = self._pending[self._pending.rindex(last):]
        return sentences

    @property
    def pending(self) -> str:
        """The text after the sentences given out so far."""
        return self._pending

    def finish(self) -> list[str]:
        """Whatever is left once the text is complete, even without final punctuation."""
        sentences, self._pending = split_sentences(self._pending), ""
        return sentences
