// The migrations and the seed are plain PostgreSQL: they apply to a real
// server from Debian, after the objects a hosted project already has.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import crypto from 'node:crypto';
import { after, before, describe, test } from 'node:test';
import { DEFAULTS } from '../src/config.js';
import { PLATFORM_SQL, migrationFiles } from '../src/database.js';
import { DEMO } from './helpers.js';

const BIN = ['/usr/lib/postgresql/15/bin', '/usr/lib/postgresql/16/bin', '/usr/lib/postgresql/17/bin'].find((dir) =>
  fs.existsSync(path.join(dir, 'initdb')),
);
const asRoot = process.getuid?.() === 0;

let dir;
let socketDir;
let started = false;

// PostgreSQL refuses to run as root: as root, every command runs as "postgres".
function pg(command, args, input) {
  const file = path.join(BIN, command);
  const [program, argv] = asRoot ? ['runuser', ['-u', 'postgres', '--', file, ...args]] : [file, args];
  // The cluster's own folder as working directory: the "postgres" user may not
  // be allowed into the checkout.
  return execFileSync(program, argv, { input, cwd: dir, encoding: 'utf8', stdio: ['pipe', 'pipe', 'pipe'] });
}

function psql(sql) {
  return pg('psql', ['-X', '-q', '-h', socketDir, '-p', '5432', '-U', 'postgres', '-d', 'postgres', '-v', 'ON_ERROR_STOP=1', '-1', '-At', '-f', '-'], sql);
}

before(() => {
  if (!BIN) return;
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vemra-postgres-'));
  socketDir = path.join(dir, 'socket');
  fs.mkdirSync(socketDir);
  if (asRoot) execFileSync('chown', ['-R', 'postgres:postgres', dir]);
  pg('initdb', ['-D', path.join(dir, 'data'), '-U', 'postgres', '--auth=trust', '-E', 'UTF8', '--no-locale']);
  // Only a Unix socket in the test's own folder: no TCP port is taken.
  pg('pg_ctl', ['-D', path.join(dir, 'data'), '-l', path.join(dir, 'server.log'), '-w', '-o', `-c listen_addresses= -k ${socketDir}`, 'start']);
  started = true;
});

after(() => {
  if (started) pg('pg_ctl', ['-D', path.join(dir, 'data'), '-m', 'fast', '-w', 'stop']);
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

const skip = !BIN && 'no PostgreSQL server installed';

test('migrations and seed apply cleanly to PostgreSQL and keep their rules', { skip }, () => {
  psql(fs.readFileSync(PLATFORM_SQL, 'utf8'));
  for (const { file } of migrationFiles(DEFAULTS.migrationsDir)) psql(fs.readFileSync(file, 'utf8'));
  psql(fs.readFileSync(DEFAULTS.seedFile, 'utf8'));

  const asDemo = `set local role authenticated;
    set local request.jwt.claims to '{"sub":"${DEMO.userId}","role":"authenticated"}';`;
  assert.equal(psql(`${asDemo} select count(*) from public.projects;`).trim(), '5');
  assert.equal(psql(`set local role authenticated; select count(*) from public.projects;`).trim(), '0');
  assert.equal(
    psql(`select string_agg(tablename, ',' order by tablename) from pg_publication_tables where pubname = 'supabase_realtime';`).trim(),
    'notifications,time_entries',
  );
  psql(`${asDemo} insert into public.time_entries (org_id, project_id, profile_id, started_at)
        values ('${DEMO.orgId}', '${DEMO.projects.valeVerde}', '${DEMO.userId}', now());`);
  assert.throws(
    () => psql(`insert into public.time_entries (org_id, project_id, profile_id, started_at)
                values ('${DEMO.orgId}', '${DEMO.projects.lagoAzul}', '${DEMO.userId}', now());`),
    /time_entries_one_open_per_profile/,
  );
  assert.equal(
    psql(`select count(*) from auth.users where email = 'demo@vemra.test' and encrypted_password = extensions.crypt('tandem-demo-2026', encrypted_password);`).trim(),
    '1',
  );
});

// An office of its own for each case: a person with a running entry on a
// project stage, and a second project and organisation to move things to.
function officeWithRunningEntry() {
  const [user, org, otherOrg, project, otherProject, stage] = Array.from({ length: 6 }, () => crypto.randomUUID());
  const asOwner = `set local role authenticated;
    set local request.jwt.claims to '{"sub":"${user}","role":"authenticated"}';`;
  const entry = psql(`insert into auth.users (id, email) values ('${user}', '${user}@escritorio.test');
    insert into public.organizations (id, name) values ('${org}', 'Escritório'), ('${otherOrg}', 'Outro escritório');
    insert into public.profiles (id, org_id) values ('${user}', '${org}');
    insert into public.projects (id, org_id, name) values ('${project}', '${org}', 'Casa'), ('${otherProject}', '${org}', 'Loja');
    insert into public.project_stages (id, project_id, name) values ('${stage}', '${project}', 'Layout');
    ${asOwner}
    insert into public.time_entries (org_id, project_id, stage_id, profile_id, started_at)
    values ('${org}', '${project}', '${stage}', '${user}', now() - interval '1 hour') returning id;`).trim();
  return { user, org, otherOrg, project, otherProject, stage, entry, asOwner };
}

describe('the owner of a running entry', { skip }, () => {
  const moves = [
    ['its stage moved to another project', (o) => `update public.project_stages set project_id = '${o.otherProject}' where id = '${o.stage}'`],
    ['its project moved to another organisation', (o) => `update public.projects set org_id = '${o.otherOrg}' where id = '${o.project}'`],
    ['the person moved to another organisation', (o) => `update public.profiles set org_id = '${o.otherOrg}' where id = '${o.user}'`],
    ['nothing moved, an end before the start (a clock set back)', () => 'select 1', "now() - interval '2 hours'"],
  ];
  for (const [name, move, end = 'now()'] of moves) {
    test(`can end it: ${name}`, () => {
      const office = officeWithRunningEntry();
      psql(`${move(office)};`);
      const ended = psql(`${office.asOwner} update public.time_entries set ended_at = ${end} where id = '${office.entry}' returning id;`);
      assert.equal(ended.trim(), office.entry);
    });
  }

  test('cannot reopen it or move its end once it has ended', () => {
    const office = officeWithRunningEntry();
    const end = psql(`${office.asOwner} update public.time_entries set ended_at = now() where id = '${office.entry}' returning ended_at;`).trim();
    for (const value of ['null', "now() + interval '3 hours'"]) {
      const changed = psql(`${office.asOwner} update public.time_entries set ended_at = ${value} where id = '${office.entry}' returning id;`);
      assert.equal(changed.trim(), '', value);
    }
    assert.equal(psql(`select ended_at from public.time_entries where id = '${office.entry}';`).trim(), end);
  });

  for (const [column, value] of [
    ['started_at', 'now()'],
    ['project_id', 'otherProject'],
    ['stage_id', 'null'],
    ['org_id', 'otherOrg'],
    ['profile_id', 'user'],
    ['is_manual', 'true'],
  ]) {
    test(`cannot rewrite its ${column}`, () => {
      const office = officeWithRunningEntry();
      const sqlValue = office[value] ? `'${office[value]}'` : value;
      assert.throws(
        () => psql(`${office.asOwner} update public.time_entries set ${column} = ${sqlValue} where id = '${office.entry}';`),
        /permission denied for table time_entries/,
      );
    });
  }
});
