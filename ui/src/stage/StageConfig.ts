// The stage's fixed numbers and names, in one table.
import { LogLevel } from '../character-kit/framework';

export const StageConfig = {
  viewScale: 1,
  viewLogicalBottom: -1,
  viewLogicalTop: 1,
  motionGroupIdle: 'Idle',
  motionGroupTapBody: 'TapBody',
  hitAreaNameHead: 'Head',
  hitAreaNameBody: 'Body',
  priorityNone: 0,
  priorityIdle: 1,
  priorityNormal: 2,
  priorityForce: 3,
  frameworkLogLevel: LogLevel.Verbose,
  lipSyncWeight: 3,
  tapMaxMilliseconds: 300,
  // How long a tap's expression stays before the face returns to neutral.
  tapExpressionSeconds: 4,
} as const;
