import net from "node:net";

/**
 * A TCP relay between the page and the local back end that a test can cut, as
 * a pulled cable: open connections drop and new ones are closed at once.
 */
export class NetworkLink {
  private readonly server: net.Server;
  private readonly sockets = new Set<net.Socket>();
  private connected = true;

  private constructor(private readonly target: URL) {
    this.server = net.createServer((client) => this.relay(client));
  }

  static async open(targetUrl: string): Promise<NetworkLink> {
    const link = new NetworkLink(new URL(targetUrl));
    await new Promise<void>((resolve) => link.server.listen(0, "127.0.0.1", resolve));
    return link;
  }

  get url(): string {
    const { port } = this.server.address() as net.AddressInfo;
    return `http://127.0.0.1:${port}`;
  }

  get isConnected(): boolean {
    return this.connected;
  }

  cut(): void {
    this.connected = false;
    for (const socket of this.sockets) socket.destroy();
    this.sockets.clear();
  }

  restore(): void {
    this.connected = true;
  }

  async close(): Promise<void> {
    this.cut();
    await new Promise((resolve) => this.server.close(resolve));
  }

  private relay(client: net.Socket) {
    if (!this.connected) {
      client.destroy();
      return;
    }
    const upstream = net.connect(Number(this.target.port), this.target.hostname);
    for (const socket of [client, upstream]) {
      this.sockets.add(socket);
      socket.on("close", () => this.sockets.delete(socket));
      socket.on("error", () => undefined);
    }
    client.on("close", () => upstream.destroy());
    upstream.on("close", () => client.destroy());
    client.pipe(upstream);
    upstream.pipe(client);
  }
}
