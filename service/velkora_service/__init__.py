"""The Velkora companion service: chat with a language model, speech, and the event channel to the core."""
