// The local back end: one HTTP server for auth, REST, realtime and storage on
// top of the embedded database.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { AuthService } from './auth.js';
import { DEFAULTS } from './config.js';
import { Database } from './database.js';
import { checkApiKey, rejectApiKey } from './gateway.js';
import { BodyTooLarge, answerPreflight, applyCors, sendJson } from './http.js';
import { Keys } from './keys.js';
import { RealtimeService } from './realtime.js';
import { RestService } from './rest/handler.js';
import { StorageService } from './storage.js';

export async function startServer(options = {}) {
  const settings = { ...DEFAULTS, ...options };
  const keys = new Keys(settings.jwtSecret, settings.accessTokenLifetime);
  const db = await Database.open(settings);
  if (!settings.openEntryRule) {
    await db.pg.exec('drop index if exists public.time_entries_one_open_per_profile');
  }
  let temporaryStorage = null;
  let storageDir = settings.storageDir;
  if (!storageDir) {
    if (settings.dataDir) storageDir = path.join(settings.dataDir, 'storage');
    else storageDir = temporaryStorage = fs.mkdtempSync(path.join(os.tmpdir(), 'vemra-devserver-storage-'));
  }
  const auth = new AuthService(db, keys, settings.refreshReuseIntervalMs);
  const rest = new RestService(db, keys);
  const storage = new StorageService(storageDir, keys);
  const realtime = new RealtimeService(db, keys);
  await realtime.start();

  const server = http.createServer((req, res) => {
    route(req, res).catch((e) => {
      if (e instanceof BodyTooLarge) return sendJson(res, 413, { message: 'Payload too large' });
      console.error(`${req.method} ${req.url} failed:`, e);
      if (!res.headersSent) sendJson(res, 500, { message: 'Internal server error' });
      else res.destroy();
    });
  });

  async function route(req, res) {
    applyCors(req, res);
    if (req.method === 'OPTIONS') return answerPreflight(req, res);
    const url = new URL(req.url, 'http://localhost');
    if (url.pathname === '/health') return sendJson(res, 200, { status: 'ok' });
    const isPublicObject = url.pathname.startsWith('/storage/v1/object/public/');
    const apiClaims = isPublicObject ? null : await checkApiKey(keys, req, url);
    if (!isPublicObject && !apiClaims) return rejectApiKey(res);
    if (url.pathname.startsWith('/auth/v1/')) return auth.handle(req, res, url, apiClaims);
    if (url.pathname.startsWith('/rest/v1/')) return rest.handle(req, res, url);
    if (url.pathname.startsWith('/storage/v1/')) return storage.handle(req, res, url);
    return sendJson(res, 404, { message: 'no Route matched with those values' });
  }

  server.on('upgrade', (req, socket, head) => {
    const url = new URL(req.url, 'http://localhost');
    if (url.pathname !== '/realtime/v1/websocket') {
      socket.write('HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n');
      socket.destroy();
      return;
    }
    realtime.handleUpgrade(req, socket, head, url).catch(() => socket.destroy());
  });

  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(settings.port, settings.host, () => {
      server.off('error', reject);
      resolve();
    });
  });
  const { port } = server.address();
  const host = settings.host.includes(':') ? `[${settings.host}]` : settings.host;

  return {
    url: `http://${host}:${port}`,
    port,
    settings,
    db,
    keys,
    anonKey: keys.anonKey,
    serviceRoleKey: keys.serviceRoleKey,
    storageDir,
    async close() {
      await realtime.stop();
      server.closeAllConnections?.();
      await new Promise((resolve) => server.close(() => resolve()));
      await db.close();
      if (temporaryStorage) fs.rmSync(temporaryStorage, { recursive: true, force: true });
    },
  };
}
