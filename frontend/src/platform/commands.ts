import { nativeBridge } from "./bridge";

/** invoke command: a command of the shell or of the program, by name. */
export function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return nativeBridge().invoke(command, args) as Promise<T>;
}
