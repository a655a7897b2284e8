import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { DEMO, ENTRY_SELECT, createOffice, isoNow, serviceClient, signedIn, startTestServer, userClient } from './helpers.js';

let server;
let demo;
let other;
let otherOffice;
let demoEntryId;

before(async () => {
  server = await startTestServer();
  otherOffice = await createOffice(server);
  ({ client: demo } = await signedIn(server));
  ({ client: other } = await signedIn(server, otherOffice.email, otherOffice.password));
  const { data, error } = await demo
    .from('time_entries')
    .insert({ org_id: DEMO.orgId, project_id: DEMO.projects.valeVerde, stage_id: DEMO.stages.anteprojeto, profile_id: DEMO.userId, started_at: isoNow() })
    .select('id')
    .single();
  if (error) throw error;
  demoEntryId = data.id;
});
after(async () => {
  await server.close();
});

describe('a user of another organisation', () => {
  test('sees none of the first user rows', async () => {
    for (const [table, select] of [
      ['profiles', 'id'],
      ['organizations', 'id'],
      ['projects', 'id'],
      ['clients', 'id'],
      ['project_stages', 'id'],
      ['time_entries', 'id'],
      ['notifications', 'id'],
    ]) {
      const { data, error } = await other.from(table).select(select);
      assert.equal(error, null, table);
      const own = { profiles: [otherOffice.userId], organizations: [otherOffice.orgId], projects: [otherOffice.projectId], project_stages: [otherOffice.stageId] }[table] ?? [];
      assert.deepEqual(data.map((r) => r.id).sort(), [...own].sort(), table);
    }
    const { data } = await other.from('time_entries').select(ENTRY_SELECT).eq('profile_id', DEMO.userId).is('ended_at', null).maybeSingle();
    assert.equal(data, null);
  });

  test('cannot change them: the update matches no row', async () => {
    const { data, error } = await other.from('time_entries').update({ ended_at: isoNow() }).eq('id', demoEntryId).select();
    assert.equal(error, null);
    assert.deepEqual(data, []);
    const { data: still } = await demo.from('time_entries').select('ended_at').eq('id', demoEntryId).single();
    assert.equal(still.ended_at, null);
  });

  test('cannot book time for the first user or into the first organisation', async () => {
    for (const row of [
      { org_id: otherOffice.orgId, project_id: otherOffice.projectId, profile_id: DEMO.userId },
      { org_id: DEMO.orgId, project_id: DEMO.projects.valeVerde, profile_id: otherOffice.userId },
      { org_id: otherOffice.orgId, project_id: DEMO.projects.valeVerde, profile_id: otherOffice.userId },
      { org_id: otherOffice.orgId, project_id: otherOffice.projectId, stage_id: DEMO.stages.anteprojeto, profile_id: otherOffice.userId },
    ]) {
      const { error, status } = await other.from('time_entries').insert({ started_at: isoNow(), ...row });
      assert.equal(status, 403, JSON.stringify(row));
      assert.equal(error.code, '42501');
    }
  });

  test('cannot move an own entry to the first organisation', async () => {
    const { data: own } = await other
      .from('time_entries')
      .insert({ org_id: otherOffice.orgId, project_id: otherOffice.projectId, profile_id: otherOffice.userId, started_at: isoNow(), ended_at: isoNow() })
      .select('id')
      .single();
    const { error } = await other.from('time_entries').update({ project_id: DEMO.projects.valeVerde }).eq('id', own.id);
    assert.equal(error.code, '42501');
  });
});

describe('the anonymous role', () => {
  test('reads nothing and writes nothing', async () => {
    const anon = userClient(server);
    const { data, error } = await anon.from('projects').select('id');
    assert.equal(error?.code, '42501');
    assert.equal(data, null);
    const insert = await anon.from('time_entries').insert({ org_id: DEMO.orgId, project_id: DEMO.projects.valeVerde, profile_id: DEMO.userId, started_at: isoNow() });
    assert.equal(insert.status, 401);
  });
});

// The schema keeps a profile at one open entry, so this state cannot be made
// through the API. The test drops the unique index in its own in-memory
// database and inserts the two entries as the service role.
describe('a profile with two open entries', () => {
  test('the at-most-one read fails with PGRST116 and 406', async () => {
    await server.db.pg.exec('drop index public.time_entries_one_open_per_profile');
    const admin = serviceClient(server);
    const { error: insertError } = await admin.from('time_entries').insert([
      { org_id: otherOffice.orgId, project_id: otherOffice.projectId, profile_id: otherOffice.userId, started_at: isoNow(-120_000) },
      { org_id: otherOffice.orgId, project_id: otherOffice.projectId, profile_id: otherOffice.userId, started_at: isoNow(-60_000) },
    ]);
    assert.equal(insertError, null);
    const { data, error, status } = await other
      .from('time_entries')
      .select(ENTRY_SELECT)
      .eq('profile_id', otherOffice.userId)
      .is('ended_at', null)
      .maybeSingle();
    assert.equal(data, null);
    assert.equal(status, 406);
    assert.equal(error.code, 'PGRST116');
    assert.equal(error.message, 'JSON object requested, multiple (or no) rows returned');
  });
});
