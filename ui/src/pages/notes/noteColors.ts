// The paper colours a note can take, in the order of the swatch grid; the first is the default.
export const NOTE_COLORS = ['#fff9e6', '#ffe6e6', '#e6f7ff', '#f0f5e6', '#f5e6ff', '#ffffff', '#fff0f0', '#f0fff0'] as const;
