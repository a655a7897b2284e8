#!/usr/bin/env node
// Starts the local back end with the settings of the command line and the
// environment, and keeps it running until it is stopped.
import { DEVELOPMENT_JWT_SECRET, readSettings } from './config.js';
import { startServer } from './server.js';

let settings;
try {
  settings = readSettings();
} catch (e) {
  console.error(`vemra-devserver: ${e.message}`);
  process.exit(2);
}

if (settings.jwtSecret === DEVELOPMENT_JWT_SECRET && !['127.0.0.1', '::1', 'localhost'].includes(settings.host)) {
  console.warn('vemra-devserver: warning: the development JWT secret is in use on a non-loopback address; set --jwt-secret');
}
const server = await startServer(settings);
console.log(`vemra-devserver listening on ${server.url}`);
console.log(`  data: ${settings.dataDir ?? 'in memory'}; storage: ${server.storageDir}`);
console.log(`  anon key: ${server.anonKey}`);
console.log('  service role key: printed by `node src/cli.js keys`');

let stopping = false;
async function stop() {
  if (stopping) return;
  stopping = true;
  await server.close();
  process.exit(0);
}
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
