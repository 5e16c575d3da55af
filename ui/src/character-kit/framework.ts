// Start-up of the character kit: where its messages go and how many of them.
export const LogLevel = { Verbose: 0, Debug: 1, Info: 2, Warning: 3, Error: 4, Off: 5 } as const;
export type LogLevel = (typeof LogLevel)[keyof typeof LogLevel];

interface KitOptions {
  logFunction: (message: string) => void;
  loggingLevel: LogLevel;
}

let options: KitOptions | null = null;
let initialized = false;

export const CharacterKit = {
  startUp(startOptions: KitOptions): boolean {
    options = startOptions;
    return true;
  },
  initialize(): void {
    initialized = true;
  },
  dispose(): void {
    initialized = false;
    options = null;
  },
};

export function kitLog(level: LogLevel, message: string): void {
  if (initialized && options && level >= options.loggingLevel) options.logFunction(`[character] ${message}`);
}
