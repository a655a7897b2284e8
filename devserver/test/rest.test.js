import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { DEMO, ENTRY_SELECT, isoNow, serviceClient, signedIn, startTestServer } from './helpers.js';

let server;
let client;
before(async () => {
  server = await startTestServer();
  ({ client } = await signedIn(server));
});
after(async () => {
  await server.close();
});

describe('profile and organisation', () => {
  test('the profile read as a single object', async () => {
    const { data, error, status } = await client.from('profiles').select('id, org_id, full_name').eq('id', DEMO.userId).single();
    assert.equal(error, null);
    assert.equal(status, 200);
    assert.deepEqual(data, { id: DEMO.userId, org_id: DEMO.orgId, full_name: 'Marina Duarte' });
  });

  test('a single object over no row is PGRST116 with status 406', async () => {
    const { data, error, status } = await client
      .from('profiles')
      .select('id, org_id, full_name')
      .eq('id', '00000000-0000-4000-8000-000000000000')
      .single();
    assert.equal(data, null);
    assert.equal(status, 406);
    assert.equal(error.code, 'PGRST116');
    assert.equal(error.details, 'The result contains 0 rows');
  });

  test('a single object over several rows is PGRST116 too', async () => {
    const { error, status } = await client.from('projects').select('id').single();
    assert.equal(status, 406);
    assert.equal(error.code, 'PGRST116');
    assert.match(error.details, /The result contains [2-9] rows/);
  });

  test('the organisation is in demo mode', async () => {
    const { data, error } = await client.from('organizations').select('demo_mode_active').eq('id', DEMO.orgId).single();
    assert.equal(error, null);
    assert.deepEqual(data, { demo_mode_active: true });
  });
});

describe('projects with client and stages', () => {
  test('newest first, with embedded client object and stage list', async () => {
    const { data, error } = await client
      .from('projects')
      .select('id, name, archived_at, client:clients(id, name), stages:project_stages(id, name, status)')
      .order('created_at', { ascending: false });
    assert.equal(error, null);
    assert.deepEqual(
      data.map((p) => p.name),
      ['Reforma Loja Centro', 'Residência Vale Verde', 'Casa Lago Azul', 'Edifício Monte Claro Torre Sul', 'Chalé Aurora'],
    );
    const byName = Object.fromEntries(data.map((p) => [p.name, p]));
    assert.deepEqual(Object.keys(byName['Residência Vale Verde']), ['id', 'name', 'archived_at', 'client', 'stages']);
    assert.deepEqual(byName['Residência Vale Verde'].client, { id: '1c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e01', name: 'Família Albuquerque' });
    assert.equal(byName['Reforma Loja Centro'].client, null);
    assert.deepEqual(
      byName['Residência Vale Verde'].stages.map((s) => [s.name, s.status]),
      [['Estudo preliminar', 'completed'], ['Anteprojeto', 'in_progress'], ['Projeto executivo', 'pending']],
    );
    // The inputs of the active-stage filter: an archived project with an
    // active stage, and a project whose stages are all inactive.
    assert.ok(byName['Chalé Aurora'].archived_at);
    assert.deepEqual(byName['Chalé Aurora'].stages.map((s) => s.status), ['in_progress']);
    assert.ok(byName['Edifício Monte Claro Torre Sul'].stages.every((s) => !['pending', 'in_progress'].includes(s.status)));
  });

  test('embedded filters, ordering and limits', async () => {
    const { data, error } = await client
      .from('projects')
      .select('name, project_stages!inner(name)')
      .eq('project_stages.status', 'pending')
      .order('name');
    assert.equal(error, null);
    assert.deepEqual(data, [
      { name: 'Casa Lago Azul', project_stages: [{ name: 'Projeto legal' }] },
      { name: 'Residência Vale Verde', project_stages: [{ name: 'Projeto executivo' }] },
    ]);
  });

  test('filters of the query language', async () => {
    const cases = [
      [(q) => q.ilike('name', '%casa%'), ['Casa Lago Azul']],
      [(q) => q.in('id', [DEMO.projects.aurora, DEMO.projects.lagoAzul]), ['Casa Lago Azul', 'Chalé Aurora']],
      [(q) => q.not('archived_at', 'is', null), ['Chalé Aurora']],
      [(q) => q.or('name.eq.Casa Lago Azul,name.like.Reforma*'), ['Casa Lago Azul', 'Reforma Loja Centro']],
      [(q) => q.neq('name', 'Casa Lago Azul').is('client_id', null), ['Reforma Loja Centro']],
      [(q) => q.order('name').range(1, 2), ['Chalé Aurora', 'Edifício Monte Claro Torre Sul']],
    ];
    for (const [apply, expected] of cases) {
      const { data, error } = await apply(client.from('projects').select('name'));
      assert.equal(error, null);
      assert.deepEqual(data.map((p) => p.name).sort(), [...expected].sort());
    }
  });

  test('count=exact fills content-range', async () => {
    const { count, data, error } = await client.from('projects').select('id', { count: 'exact' }).limit(2);
    assert.equal(error, null);
    assert.equal(data.length, 2);
    assert.equal(count, 5);
    const inner = await client
      .from('projects')
      .select('id, stages:project_stages!inner(id)', { count: 'exact' })
      .eq('stages.status', 'in_progress')
      .limit(1);
    assert.equal(inner.error, null);
    assert.equal(inner.count, 3);
  });
});

describe('time entries', () => {
  let entryId;

  test('starting inserts an open manual-false entry and returns it with project and stage', async () => {
    const startedAt = isoNow(-60_000);
    const { data, error, status } = await client
      .from('time_entries')
      .insert({
        org_id: DEMO.orgId,
        project_id: DEMO.projects.valeVerde,
        stage_id: DEMO.stages.anteprojeto,
        profile_id: DEMO.userId,
        started_at: startedAt,
        is_manual: false,
      })
      .select(ENTRY_SELECT)
      .single();
    assert.equal(error, null);
    assert.equal(status, 201);
    assert.match(data.id, /^[0-9a-f-]{36}$/);
    assert.equal(data.ended_at, null);
    assert.equal(data.is_manual, false);
    assert.equal(Date.parse(data.started_at), Date.parse(startedAt));
    assert.deepEqual(data.project, { id: DEMO.projects.valeVerde, name: 'Residência Vale Verde' });
    assert.deepEqual(data.stage, { id: DEMO.stages.anteprojeto, name: 'Anteprojeto' });
    entryId = data.id;
  });

  test('the running entry is read with at most one row', async () => {
    const { data, error } = await client
      .from('time_entries')
      .select(ENTRY_SELECT)
      .eq('profile_id', DEMO.userId)
      .is('ended_at', null)
      .maybeSingle();
    assert.equal(error, null);
    assert.equal(data.id, entryId);
    assert.equal(data.project.name, 'Residência Vale Verde');
  });

  test('a second open entry of the same profile is refused', async () => {
    const { error, status } = await client.from('time_entries').insert({
      org_id: DEMO.orgId,
      project_id: DEMO.projects.lagoAzul,
      stage_id: null,
      profile_id: DEMO.userId,
      started_at: isoNow(),
      is_manual: false,
    });
    assert.equal(status, 409);
    assert.equal(error.code, '23505');
  });

  test('stopping sets ended_at once: a second stop, a later end or a reopening match no row, and an unknown id is no error', async () => {
    const first = isoNow();
    let result = await client.from('time_entries').update({ ended_at: first }).eq('id', entryId);
    assert.equal(result.error, null);
    assert.equal(result.status, 204);
    for (const endedAt of [isoNow(60_000), isoNow(4 * 3_600_000), null]) {
      result = await client.from('time_entries').update({ ended_at: endedAt }).eq('id', entryId).select('id');
      assert.equal(result.error, null, String(endedAt));
      assert.deepEqual(result.data, [], String(endedAt));
    }
    const { data } = await client.from('time_entries').select('ended_at').eq('id', entryId).single();
    assert.equal(Date.parse(data.ended_at), Date.parse(first));
    result = await client.from('time_entries').update({ ended_at: first }).eq('id', '00000000-0000-4000-8000-000000000000');
    assert.equal(result.error, null);
    const none = await client.from('time_entries').select(ENTRY_SELECT).eq('profile_id', DEMO.userId).is('ended_at', null).maybeSingle();
    assert.equal(none.error, null);
    assert.equal(none.data, null);
  });

  test('a completed entry is inserted without reading it back', async () => {
    const { data, error, status } = await client.from('time_entries').insert({
      org_id: DEMO.orgId,
      project_id: DEMO.projects.lojaCentro,
      stage_id: DEMO.stages.layout,
      profile_id: DEMO.userId,
      started_at: '2026-12-15T13:00:00.000Z',
      ended_at: '2026-12-15T14:30:00.000Z',
      is_manual: false,
    });
    assert.equal(error, null);
    assert.equal(status, 201);
    assert.equal(data, null);
  });

  test('a running entry whose project the user cannot see embeds a null project', async () => {
    const admin = serviceClient(server);
    const { data: foreignOrg } = await admin.from('organizations').insert({ name: 'Outro Escritório' }).select().single();
    const { data: foreignProject } = await admin.from('projects').insert({ org_id: foreignOrg.id, name: 'Sigiloso' }).select().single();
    const { data: inserted, error } = await admin
      .from('time_entries')
      .insert({ org_id: DEMO.orgId, project_id: foreignProject.id, profile_id: DEMO.userId, started_at: isoNow() })
      .select('id')
      .single();
    assert.equal(error, null);
    const { data } = await client.from('time_entries').select(ENTRY_SELECT).eq('profile_id', DEMO.userId).is('ended_at', null).maybeSingle();
    assert.equal(data.id, inserted.id);
    assert.equal(data.project, null);
    assert.equal(data.stage, null);
    await admin.from('time_entries').update({ ended_at: isoNow() }).eq('id', inserted.id);
  });

  test('booking on a project of another organisation is refused by row-level security', async () => {
    const admin = serviceClient(server);
    const { data: other } = await admin.from('projects').select('id').eq('name', 'Sigiloso').single();
    const { error, status } = await client
      .from('time_entries')
      .insert({ org_id: DEMO.orgId, project_id: other.id, profile_id: DEMO.userId, started_at: isoNow(), ended_at: isoNow() });
    assert.equal(status, 403);
    assert.equal(error.code, '42501');
  });
});

describe('bulk inserts', () => {
  const rows = [
    { org_id: DEMO.orgId, type: 'a', title: 'Com corpo', body: 'texto' },
    { org_id: DEMO.orgId, type: 'b', title: 'Sem corpo' },
  ];
  test('a key missing from one row is null, or the default with missing=default', async () => {
    const admin = serviceClient(server);
    const plain = await admin.from('notifications').insert(rows).select('title, body, created_at');
    assert.equal(plain.error, null);
    assert.deepEqual(plain.data.map((r) => r.body), ['texto', null]);
    const withDefaults = await admin
      .from('notifications')
      .insert(rows.map(({ body, ...rest }) => ({ ...rest, ...(body ? { body } : {}), ...(body ? { created_at: '2026-01-02T03:04:05Z' } : {}) })), { defaultToNull: false })
      .select('title, created_at');
    assert.equal(withDefaults.error, null);
    assert.equal(Date.parse(withDefaults.data[0].created_at), Date.parse('2026-01-02T03:04:05Z'));
    assert.ok(Date.now() - Date.parse(withDefaults.data[1].created_at) < 60_000);
    await admin.from('notifications').delete().in('type', ['a', 'b']);
  });
});

describe('notifications', () => {
  test('the five newest, own and organisation-wide', async () => {
    const { data, error } = await client
      .from('notifications')
      .select('id, type, title, body, link, created_at, read_at')
      .order('created_at', { ascending: false })
      .limit(5);
    assert.equal(error, null);
    assert.deepEqual(
      data.map((n) => n.title),
      ['Lembrete de horas', 'Reunião de equipe na sexta', 'Anteprojeto em andamento', 'Bem-vinda ao Vemra Tandem'],
    );
    assert.equal(data[0].body, null);
    assert.ok(data[3].read_at);
  });
});

describe('errors in PostgREST shape', () => {
  const cases = [
    ['an unknown column', (c) => c.from('projects').select('id, nome'), 400, '42703'],
    ['an unknown table', (c) => c.from('faturas').select('*'), 404, 'PGRST205'],
    ['a malformed uuid', (c) => c.from('projects').select('id').eq('id', 'abc'), 400, '22P02'],
    ['an unknown relationship', (c) => c.from('projects').select('id, time_entries_x(id)'), 400, 'PGRST200'],
    ['a malformed filter', (c) => c.from('projects').select('id').filter('name', 'between', 'a'), 400, 'PGRST100'],
    ['a filter on a resource that is not embedded', (c) => c.from('projects').select('id').eq('stages.status', 'pending'), 400, 'PGRST108'],
    ['another schema', (c) => c.schema('auth').from('users').select('*'), 406, 'PGRST106'],
  ];
  for (const [name, run, status, code] of cases) {
    test(name, async () => {
      const result = await run(client);
      assert.equal(result.status, status);
      assert.equal(result.error.code, code);
      assert.ok('message' in result.error && 'details' in result.error && 'hint' in result.error);
    });
  }

  test('a name that tries to reach past quoting is only an unknown column', async () => {
    const { error } = await client.from('projects').select('id').eq('name"; drop table projects; --', 'x');
    assert.ok(error);
    const { data } = await client.from('projects').select('id');
    assert.equal(data.length, 5);
  });
});
