// Settings of the local back end: command-line flags win over environment
// variables, which win over the development defaults.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const DEVSERVER_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
export const REPOSITORY_DIR = path.resolve(DEVSERVER_DIR, '..');

// Development only: a deployment has its own secret.
export const DEVELOPMENT_JWT_SECRET = 'vemra-tandem-local-development-secret-not-for-production';

export const DEFAULTS = {
  host: '127.0.0.1',
  port: 54321,
  dataDir: null, // null keeps the database in memory
  storageDir: null, // null: <dataDir>/storage, or a temporary folder in memory mode
  jwtSecret: DEVELOPMENT_JWT_SECRET,
  accessTokenLifetime: 3600,
  // A rotated refresh token answers again for this long (an answer lost on the way).
  refreshReuseIntervalMs: 10_000,
  seed: true,
  // Tests of clients that must cope with data the rule forbids turn it off.
  openEntryRule: true,
  demoEmail: 'demo@vemra.test',
  demoPassword: 'tandem-demo-2026',
  migrationsDir: path.join(REPOSITORY_DIR, 'supabase', 'migrations'),
  seedFile: path.join(REPOSITORY_DIR, 'supabase', 'seed.sql'),
};

const SETTINGS = [
  { key: 'host', flag: '--host', env: 'VEMRA_DEVSERVER_HOST' },
  { key: 'port', flag: '--port', env: 'VEMRA_DEVSERVER_PORT', parse: parsePort },
  { key: 'dataDir', flag: '--data-dir', env: 'VEMRA_DEVSERVER_DATA_DIR' },
  { key: 'storageDir', flag: '--storage-dir', env: 'VEMRA_DEVSERVER_STORAGE_DIR' },
  { key: 'jwtSecret', flag: '--jwt-secret', env: 'VEMRA_DEVSERVER_JWT_SECRET' },
  { key: 'accessTokenLifetime', flag: '--access-token-lifetime', env: 'VEMRA_DEVSERVER_ACCESS_TOKEN_LIFETIME', parse: parsePositive },
  { key: 'demoEmail', flag: '--demo-email', env: 'VEMRA_DEVSERVER_DEMO_EMAIL' },
  { key: 'demoPassword', flag: '--demo-password', env: 'VEMRA_DEVSERVER_DEMO_PASSWORD' },
];

function parsePort(text) {
  const port = Number(text);
  if (!Number.isInteger(port) || port < 0 || port > 65535) throw new Error(`invalid port: ${text}`);
  return port;
}

function parsePositive(text) {
  const value = Number(text);
  if (!Number.isInteger(value) || value <= 0) throw new Error(`invalid number of seconds: ${text}`);
  return value;
}

export function readSettings(argv = process.argv.slice(2), env = process.env) {
  const settings = { ...DEFAULTS };
  for (const setting of SETTINGS) {
    const value = env[setting.env];
    if (value !== undefined && value !== '') settings[setting.key] = setting.parse ? setting.parse(value) : value;
  }
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (arg === '--no-seed') {
      settings.seed = false;
      continue;
    }
    if (arg === '--without-open-entry-rule') {
      settings.openEntryRule = false;
      continue;
    }
    if (arg === '--in-memory') {
      settings.dataDir = null;
      continue;
    }
    const [flag, inline] = arg.split(/=(.*)/s, 2);
    const setting = SETTINGS.find((s) => s.flag === flag);
    if (!setting) throw new Error(`unknown option: ${arg}`);
    const value = inline !== undefined ? inline : argv[++i];
    if (value === undefined) throw new Error(`missing value for ${flag}`);
    settings[setting.key] = setting.parse ? setting.parse(value) : value;
  }
  return settings;
}
