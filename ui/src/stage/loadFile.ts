// Fetches one file of a model; a failure is logged and yields nothing.
export async function loadFile(path: string): Promise<ArrayBuffer | null> {
  try {
    const response = await fetch(path);
    if (response.status >= 400) {
      console.log(`Failed to load file ${path}`);
      return null;
    }
    return await response.arrayBuffer();
  } catch {
    console.log(`Failed to load file ${path}`);
    return null;
  }
}

export function decodeText(buffer: ArrayBuffer): string {
  return new TextDecoder().decode(buffer);
}
