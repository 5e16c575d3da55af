// The settings records' keys in the settings store, one per record.
export const SettingsKey = {
  AI: 'ai_settings',
  VOICE: 'voice_settings',
  LIVE2D: 'live2d_settings',
  ACCOUNT: 'account_settings',
  BACKEND: 'backend_settings',
} as const;

// Written by the character-model panel; other windows see the change as a "storage" event.
export const LIVE2D_REFRESH_KEY = 'live2d_refresh_timestamp';
