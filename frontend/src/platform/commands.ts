import { nativeBridge } from "./bridge";
import { SERVICE_COMMAND_PREFIX, SERVICE_COMMAND_SEPARATOR } from "./bridgeNames";

/** invoke command: a command of the shell or of the program, by name. */
export function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return nativeBridge().invoke(command, args) as Promise<T>;
}

/** The name with which a service's command crosses the bridge: "plugin:SERVICE|COMMAND". */
export function serviceCommand(service: string, command: string): string {
  return `${SERVICE_COMMAND_PREFIX}${service}${SERVICE_COMMAND_SEPARATOR}${command}`;
}
