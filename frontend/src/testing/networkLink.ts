import net from "node:net";

interface Relay {
  client: net.Socket;
  upstream: net.Socket | null;
  /** The request line of what the page sent while stalled. */
  held?: string;
}

/**
 * A TCP relay between the page and the local back end that a test can cut, as
 * a pulled cable (open connections drop and new ones are closed at once),
 * stall, as a back end that keeps every connection and never answers, refuse,
 * as a host where nothing listens, or reset, as one that resets every
 * connection it takes.
 */
export class NetworkLink {
  private readonly server: net.Server;
  private readonly relays = new Set<Relay>();
  private state: "connected" | "cut" | "stalled" | "refused" | "reset" = "connected";
  private port = 0;

  private constructor(private readonly target: URL) {
    this.server = net.createServer((client) => this.accept(client));
  }

  static async open(targetUrl: string): Promise<NetworkLink> {
    const link = new NetworkLink(new URL(targetUrl));
    await new Promise<void>((resolve) => link.server.listen(0, "127.0.0.1", resolve));
    link.port = (link.server.address() as net.AddressInfo).port;
    return link;
  }

  get url(): string {
    return `http://127.0.0.1:${this.port}`;
  }

  get isConnected(): boolean {
    return this.state === "connected";
  }

  /** The request lines ("POST /rest/v1/... HTTP/1.1") held without an answer while stalled. */
  get waitingRequests(): string[] {
    if (this.state !== "stalled") return [];
    return [...this.relays].flatMap((relay) => (relay.held ? [relay.held] : []));
  }

  cut(): void {
    this.state = "cut";
    this.dropAll();
  }

  /** Keeps the open connections without passing anything on, and takes new ones the same way. */
  stall(): void {
    this.state = "stalled";
    for (const relay of this.relays) this.detach(relay);
  }

  /** Stops listening: every new connection is refused, the open ones drop. */
  refuse(): void {
    this.cut();
    this.state = "refused";
    this.server.close();
  }

  /** Resets the open connections and every new one. */
  reset(): void {
    this.state = "reset";
    for (const relay of this.relays) relay.client.resetAndDestroy();
    this.relays.clear();
  }

  restore(): void {
    if (this.state === "stalled") this.dropAll();
    if (this.state === "refused") this.server.listen(this.port, "127.0.0.1");
    this.state = "connected";
  }

  async close(): Promise<void> {
    const listening = this.state !== "refused";
    this.cut();
    if (listening) await new Promise((resolve) => this.server.close(resolve));
  }

  private dropAll() {
    for (const relay of this.relays) {
      relay.client.destroy();
      relay.upstream?.destroy();
    }
    this.relays.clear();
  }

  private detach(relay: Relay) {
    const { client, upstream } = relay;
    relay.upstream = null;
    if (!upstream) return;
    client.unpipe(upstream);
    upstream.unpipe(client);
    upstream.removeAllListeners("close");
    upstream.on("error", () => undefined);
    upstream.destroy();
    this.hold(relay);
  }

  private hold(relay: Relay) {
    relay.client.on("data", (chunk: Buffer) => {
      relay.held = chunk.toString("latin1").split("\r\n", 1)[0];
    });
    relay.client.resume();
  }

  private accept(client: net.Socket) {
    if (this.state === "cut") {
      client.destroy();
      return;
    }
    if (this.state === "reset") {
      client.on("error", () => undefined);
      client.resetAndDestroy();
      return;
    }
    const relay: Relay = { client, upstream: null };
    this.relays.add(relay);
    client.on("error", () => undefined);
    client.on("close", () => {
      this.relays.delete(relay);
      relay.upstream?.destroy();
    });
    if (this.state === "stalled") {
      this.hold(relay);
      return;
    }
    const upstream = net.connect(Number(this.target.port), this.target.hostname);
    relay.upstream = upstream;
    upstream.on("error", () => undefined);
    upstream.on("close", () => client.destroy());
    client.pipe(upstream);
    upstream.pipe(client);
  }
}
