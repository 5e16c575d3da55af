// Which notes of the list are ticked.
export type Selection = Record<number, boolean>;

// One entry per note of the new list, each keeping its ticked state (new notes start unticked).
export function rebuildSelection(previous: Selection, ids: readonly number[]): Selection {
  return Object.fromEntries(ids.map((id) => [id, previous[id] === true]));
}

export function tickedIds(selection: Selection): number[] {
  return Object.entries(selection)
    .filter(([, ticked]) => ticked)
    .map(([id]) => Number(id));
}

// The ids as integers for the store; one that is not an integer stops the whole operation.
export function noteIds(ids: readonly unknown[]): number[] {
  return ids.map((id) => {
    const value = typeof id === 'number' ? id : typeof id === 'string' && /^\s*\d+\s*$/.test(id) ? Number(id) : NaN;
    if (!Number.isSafeInteger(value)) throw new Error(`无效的便签ID: ${String(id)}`);
    return value;
  });
}
