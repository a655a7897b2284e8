import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { run } from '../src/cli.js';
import { DEMO, serviceClient, signedIn, startTestServer, userClient } from './helpers.js';

let server;
before(async () => {
  server = await startTestServer();
});
after(async () => {
  await server.close();
});

const manifest = {
  version: '0.4.2',
  notes: 'Versão de demonstração',
  pub_date: '2026-12-16T00:00:00Z',
  platforms: { 'windows-x86_64': { url: 'http://127.0.0.1:54321/storage/v1/object/public/tandem-releases/vemra-tandem_0.4.2_x64-setup.exe', signature: 'c2lnbmF0dXJl' } },
};

describe('public storage', () => {
  test('the release manifest published by the command line is served publicly', async () => {
    const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'manifest-')), 'latest.json');
    fs.writeFileSync(file, JSON.stringify(manifest));
    await run(['upload', 'tandem-releases', 'latest.json', file, '--url', server.url]);
    const { data } = userClient(server).storage.from('tandem-releases').getPublicUrl('latest.json');
    const response = await fetch(data.publicUrl);
    assert.equal(response.status, 200);
    assert.match(response.headers.get('content-type'), /application\/json/);
    assert.deepEqual(await response.json(), manifest);
    const download = await userClient(server).storage.from('tandem-releases').download('latest.json');
    assert.equal(download.error, null);
    assert.deepEqual(JSON.parse(await download.data.text()), manifest);
  });

  for (const [name, objectPath, status] of [
    ['a missing object', 'tandem-releases/nada.json', 404],
    ['another bucket', 'privado/latest.json', 404],
    ['a path that climbs out of the bucket', 'tandem-releases/../../../../etc/passwd', 'refused'],
    ['encoded dot segments', 'tandem-releases/%2e%2e/%2e%2e/%2e%2e/%2e%2e/etc/passwd', 'refused'],
    ['an encoded separator climbing out', 'tandem-releases/..%2F..%2F..%2Fetc%2Fpasswd', 400],
  ]) {
    test(`${name} answers ${status}`, async () => {
      // node:http sends the target as written, without resolving dot segments.
      const answered = await new Promise((resolve, reject) => {
        http.get({ host: '127.0.0.1', port: server.port, path: `/storage/v1/object/public/${objectPath}` }, (res) => {
          res.resume();
          resolve(res.statusCode);
        }).on('error', reject);
      });
      if (status === 'refused') assert.ok(answered >= 400 && answered < 500, `answered ${answered}`);
      else assert.equal(answered, status);
    });
  }

  test('only the service role may upload', async () => {
    const { client } = await signedIn(server);
    const { error } = await client.storage.from('tandem-releases').upload('latest.json', 'x', { upsert: true });
    assert.ok(error);
    const stored = JSON.parse(fs.readFileSync(path.join(server.storageDir, 'tandem-releases', 'latest.json'), 'utf8'));
    assert.deepEqual(stored, manifest);
  });
});

describe('command line', () => {
  test('creates a user with a profile who can sign in, and inserts rows', async () => {
    const email = `cli-${Date.now()}@vemra.test`;
    const user = await run(['create-user', '--email', email, '--password', 'senha-da-cli', '--full-name', 'Clara Linha', '--org-id', DEMO.orgId, '--url', server.url]);
    const { client } = await signedIn(server, email, 'senha-da-cli');
    const { data: profile } = await client.from('profiles').select('id, org_id, full_name').single();
    assert.deepEqual(profile, { id: user.id, org_id: DEMO.orgId, full_name: 'Clara Linha' });

    const rows = await run(['insert', 'notifications', JSON.stringify({ org_id: DEMO.orgId, user_id: user.id, type: 'cli', title: 'Olá' }), '--url', server.url]);
    assert.equal(rows[0].title, 'Olá');
    const { data: seen } = await client.from('notifications').select('title').eq('type', 'cli');
    assert.deepEqual(seen, [{ title: 'Olá' }]);
  });

  test('reports a refused insert as a failure', async () => {
    await assert.rejects(run(['insert', 'projects', JSON.stringify({ name: 'Sem escritório' }), '--url', server.url]), /failed with 400/);
    const { count } = await serviceClient(server).from('projects').select('id', { count: 'exact' }).eq('name', 'Sem escritório');
    assert.equal(count, 0);
  });

  test('prints the keys of the development secret', async () => {
    const keys = await run(['keys']);
    assert.equal(keys.anon_key, server.anonKey);
    assert.equal(keys.service_role_key, server.serviceRoleKey);
  });
});
