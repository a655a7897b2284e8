/**
 * A test double of the shell's command bridge for the front end's own tests:
 * in-memory store files, recorded calls, events sent to the page's listeners,
 * and programmable answers for any command.
 */
import type { NativeBridge } from "../bridge";
import { BRIDGE_GLOBAL } from "../bridgeNames";

export type CommandHandler = (args: Record<string, unknown>) => unknown | Promise<unknown>;

export interface RecordedCall {
  command: string;
  args: Record<string, unknown>;
}

interface Listener {
  event: string;
  handler: number;
}

export class BridgeDouble implements NativeBridge {
  readonly calls: RecordedCall[] = [];
  /** Store files by name: the JSON document each holds. */
  readonly storeFiles = new Map<string, Record<string, unknown>>();
  /** Store names whose open fails. */
  readonly failingStores = new Set<string>();
  /** The credential store: secrets by key. */
  readonly keychain = new Map<string, string>();
  /**
   * The page's notification permission as the shell keeps it; on Windows it
   * reads "denied" right after the page starts and a request is granted at once.
   */
  notificationPermission: NotificationPermission = "denied";
  /** Called after every save of a store file with its name and the saved document. */
  onSave: ((name: string, document: Record<string, unknown>) => void) | null = null;
  private readonly handlers = new Map<string, CommandHandler>();
  private readonly callbacks = new Map<number, (message: unknown) => void>();
  private readonly listeners = new Map<number, Listener>();
  private readonly openStores = new Map<number, { name: string; data: Record<string, unknown> }>();
  private nextId = 1;

  constructor() {
    this.handle("plugin:event|listen", (args) => {
      const id = this.nextId++;
      this.listeners.set(id, { event: String(args.event), handler: Number(args.handler) });
      return id;
    });
    this.handle("plugin:event|unlisten", (args) => {
      this.listeners.delete(Number(args.eventId));
      return null;
    });
    this.handle("plugin:store|load", (args) => {
      const name = String(args.path);
      if (this.failingStores.has(name)) throw `cannot open ${name}`;
      const rid = this.nextId++;
      this.openStores.set(rid, { name, data: structuredClone(this.storeFiles.get(name) ?? {}) });
      return rid;
    });
    this.handle("plugin:store|get", (args) => {
      const store = this.store(args);
      const key = String(args.key);
      return Object.hasOwn(store.data, key) ? [store.data[key], true] : [null, false];
    });
    this.handle("plugin:store|set", (args) => {
      this.store(args).data[String(args.key)] = structuredClone(args.value);
      return null;
    });
    this.handle("plugin:store|delete", (args) => {
      const store = this.store(args);
      const key = String(args.key);
      const existed = Object.hasOwn(store.data, key);
      delete store.data[key];
      return existed;
    });
    this.handle("plugin:store|save", (args) => {
      const store = this.store(args);
      this.storeFiles.set(store.name, structuredClone(store.data));
      this.onSave?.(store.name, structuredClone(store.data));
      return null;
    });
    this.handle("keychain_get", (args) => this.keychain.get(String(args.key)) ?? null);
    this.handle("keychain_set", (args) => {
      this.keychain.set(String(args.key), String(args.value));
      return null;
    });
    this.handle("keychain_delete", (args) => {
      this.keychain.delete(String(args.key));
      return null;
    });
    this.handle("set_tray_icon", () => null);
    this.handle("set_tray_tooltip", () => null);
    this.handle("show_panel", () => null);
    this.handle("plugin:notification|is_permission_granted", () => this.notificationPermission === "granted");
    this.handle("plugin:notification|request_permission", () => (this.notificationPermission = "granted"));
    this.handle("plugin:notification|notify", () => null);
  }

  /** The desktop notices shown so far, as {title, body}. */
  notices(): { title: string; body: string }[] {
    return this.callsOf("plugin:notification|notify").map((call) => call.args.options as { title: string; body: string });
  }

  /** The current answer of a command, so that a test can wrap it. */
  handlerOf(command: string): CommandHandler | undefined {
    return this.handlers.get(command);
  }

  /** Sets the answer of a command; a thrown value or a rejected promise rejects the call. */
  handle(command: string, handler: CommandHandler): this {
    this.handlers.set(command, handler);
    return this;
  }

  callsOf(command: string): RecordedCall[] {
    return this.calls.filter((call) => call.command === command);
  }

  /** Sends an event to the page's listeners of that name. */
  emit(event: string, payload: unknown): void {
    for (const [id, listener] of this.listeners) {
      if (listener.event === event) this.callbacks.get(listener.handler)?.({ event, id, payload });
    }
  }

  listenerCount(event: string): number {
    return [...this.listeners.values()].filter((listener) => listener.event === event).length;
  }

  async invoke(command: string, args: Record<string, unknown>): Promise<unknown> {
    this.calls.push({ command, args: structuredClone(args) });
    const handler = this.handlers.get(command);
    if (!handler) throw `command ${command} not found`;
    return await handler(args);
  }

  transformCallback(callback: (message: unknown) => void): number {
    const id = this.nextId++;
    this.callbacks.set(id, callback);
    return id;
  }

  unregisterCallback(id: number): void {
    this.callbacks.delete(id);
  }

  private store(args: Record<string, unknown>) {
    const store = this.openStores.get(Number(args.rid));
    if (!store) throw "resource id not found";
    return store;
  }
}

/** Makes the double the page's bridge and returns it. */
export function installAsBridge(double: BridgeDouble): BridgeDouble {
  window[BRIDGE_GLOBAL] = double;
  return double;
}

/** Installs a fresh double as the page's bridge and returns it. */
export function installBridgeDouble(): BridgeDouble {
  return installAsBridge(new BridgeDouble());
}
