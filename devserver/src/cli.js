#!/usr/bin/env node
// Service-role command line for a running local back end:
//   keys                                   print the anonymous and service-role keys
//   create-user --email E --password P [--full-name N] [--org-id O]
//                                          create a confirmed user (and its profile with --org-id)
//   insert TABLE JSON                      insert one row or a list of rows, print them
//   upload BUCKET OBJECT FILE              store a file in a public bucket
// Common options: --url (VEMRA_DEVSERVER_URL, default http://127.0.0.1:54321) and
// --jwt-secret (VEMRA_DEVSERVER_JWT_SECRET, default the development secret).
import fs from 'node:fs';
import { DEVELOPMENT_JWT_SECRET } from './config.js';
import { apiKey } from './keys.js';

function parseArgs(argv) {
  const positional = [];
  const options = {};
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (arg.startsWith('--')) {
      const [name, inline] = arg.slice(2).split(/=(.*)/s, 2);
      const value = inline !== undefined ? inline : argv[++i];
      if (value === undefined) throw new Error(`missing value for --${name}`);
      options[name] = value;
    } else positional.push(arg);
  }
  return { positional, options };
}

async function request(context, method, path, { body, headers = {}, raw = false } = {}) {
  const response = await fetch(`${context.url}${path}`, {
    method,
    headers: {
      apikey: context.serviceKey,
      authorization: `Bearer ${context.serviceKey}`,
      ...(raw ? {} : { 'content-type': 'application/json' }),
      ...headers,
    },
    body: body === undefined ? undefined : raw ? body : JSON.stringify(body),
  });
  const text = await response.text();
  const value = text ? JSON.parse(text) : null;
  if (!response.ok) throw new Error(`${method} ${path} failed with ${response.status}: ${text}`);
  return value;
}

export async function run(argv, env = process.env) {
  const { positional, options } = parseArgs(argv);
  const [command, ...args] = positional;
  const secret = options['jwt-secret'] ?? env.VEMRA_DEVSERVER_JWT_SECRET ?? DEVELOPMENT_JWT_SECRET;
  const context = {
    url: (options.url ?? env.VEMRA_DEVSERVER_URL ?? 'http://127.0.0.1:54321').replace(/\/$/, ''),
    serviceKey: apiKey(secret, 'service_role'),
  };
  switch (command) {
    case 'keys':
      return { anon_key: apiKey(secret, 'anon'), service_role_key: context.serviceKey };
    case 'create-user': {
      if (!options.email || !options.password) throw new Error('create-user needs --email and --password');
      const user = await request(context, 'POST', '/auth/v1/admin/users', {
        body: { email: options.email, password: options.password, email_confirm: true, user_metadata: options['full-name'] ? { full_name: options['full-name'] } : {} },
      });
      if (options['org-id']) {
        await request(context, 'POST', '/rest/v1/profiles', {
          body: { id: user.id, org_id: options['org-id'], full_name: options['full-name'] ?? null },
          headers: { prefer: 'return=minimal' },
        });
      }
      return user;
    }
    case 'insert': {
      const [table, json] = args;
      if (!table || json === undefined) throw new Error('insert needs TABLE and JSON');
      return request(context, 'POST', `/rest/v1/${encodeURIComponent(table)}`, {
        body: JSON.parse(json),
        headers: { prefer: 'return=representation' },
      });
    }
    case 'upload': {
      const [bucket, object, file] = args;
      if (!bucket || !object || !file) throw new Error('upload needs BUCKET, OBJECT and FILE');
      const objectPath = object.split('/').map(encodeURIComponent).join('/');
      return request(context, 'POST', `/storage/v1/object/${encodeURIComponent(bucket)}/${objectPath}`, {
        body: fs.readFileSync(file),
        raw: true,
        headers: { 'x-upsert': 'true', 'content-type': 'application/octet-stream' },
      });
    }
    default:
      throw new Error('usage: cli.js keys | create-user --email E --password P [--full-name N] [--org-id O] | insert TABLE JSON | upload BUCKET OBJECT FILE');
  }
}

if (import.meta.url === `file://${process.argv[1]}` || process.argv[1]?.endsWith('/cli.js')) {
  run(process.argv.slice(2))
    .then((result) => console.log(JSON.stringify(result, null, 2)))
    .catch((e) => {
      console.error(`vemra-devserver cli: ${e.message}`);
      process.exit(1);
    });
}
