// Shared setup of the tests: a server of their own on an ephemeral port with
// an in-memory database, and supabase-js clients against it.
import { createClient } from '@supabase/supabase-js';
import WebSocket from 'ws';
import { startServer } from '../src/server.js';

export const DEMO = {
  email: 'demo@vemra.test',
  password: 'tandem-demo-2026',
  userId: '6f1c3a52-7d4e-4b8a-9c21-0d5e8f7a1b01',
  orgId: '0b7e4c1d-2a3f-4e5b-8c6d-7e8f9a0b1c01',
  projects: {
    valeVerde: '2d3e4f5a-6b7c-4d8e-9f0a-1b2c3d4e5f01',
    lagoAzul: '2d3e4f5a-6b7c-4d8e-9f0a-1b2c3d4e5f02',
    monteClaro: '2d3e4f5a-6b7c-4d8e-9f0a-1b2c3d4e5f03',
    aurora: '2d3e4f5a-6b7c-4d8e-9f0a-1b2c3d4e5f04',
    lojaCentro: '2d3e4f5a-6b7c-4d8e-9f0a-1b2c3d4e5f05',
  },
  stages: {
    anteprojeto: '3e4f5a6b-7c8d-4e9f-8a1b-2c3d4e5f6a02',
    projetoLegal: '3e4f5a6b-7c8d-4e9f-8a1b-2c3d4e5f6a05',
    layout: '3e4f5a6b-7c8d-4e9f-8a1b-2c3d4e5f6a09',
  },
};

export const ENTRY_SELECT = '*, project:projects(id, name), stage:project_stages(id, name)';

export async function startTestServer(options = {}) {
  return startServer({ host: '127.0.0.1', port: 0, dataDir: null, refreshReuseIntervalMs: 0, ...options });
}

// A client configured like the panel's, with an in-memory storage instead of
// the sealed store file.
export function userClient(server, clientOptions = {}) {
  const items = new Map();
  const storage = {
    getItem: async (key) => items.get(key) ?? null,
    setItem: async (key, value) => void items.set(key, value),
    removeItem: async (key) => void items.delete(key),
  };
  return createClient(server.url, server.anonKey, {
    auth: { storage, persistSession: true, autoRefreshToken: false, detectSessionInUrl: false },
    realtime: { transport: WebSocket, ...(clientOptions.realtime ?? {}) },
  });
}

export function serviceClient(server) {
  return createClient(server.url, server.serviceRoleKey, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
    realtime: { transport: WebSocket },
  });
}

export async function signedIn(server, email = DEMO.email, password = DEMO.password, clientOptions = {}) {
  const client = userClient(server, clientOptions);
  const { data, error } = await client.auth.signInWithPassword({ email, password });
  if (error) throw error;
  return { client, session: data.session, user: data.user };
}

let counter = 0;

// A second office with one user, its client, a project and an active stage.
export async function createOffice(server, name = 'Estúdio Ponte') {
  const admin = serviceClient(server);
  counter += 1;
  const email = `pessoa${counter}-${Date.now()}@ponte.test`;
  const password = 'outra-senha-123';
  const { data: org, error: orgError } = await admin.from('organizations').insert({ name }).select().single();
  if (orgError) throw orgError;
  const { data: created, error: userError } = await admin.auth.admin.createUser({ email, password, email_confirm: true });
  if (userError) throw userError;
  const userId = created.user.id;
  const { error: profileError } = await admin.from('profiles').insert({ id: userId, org_id: org.id, full_name: 'Rafael Ponte' });
  if (profileError) throw profileError;
  const { data: project, error: projectError } = await admin
    .from('projects')
    .insert({ org_id: org.id, name: 'Casa Ponte Alta' })
    .select()
    .single();
  if (projectError) throw projectError;
  const { data: stage, error: stageError } = await admin
    .from('project_stages')
    .insert({ project_id: project.id, name: 'Estudo preliminar', status: 'in_progress' })
    .select()
    .single();
  if (stageError) throw stageError;
  return { email, password, userId, orgId: org.id, projectId: project.id, stageId: stage.id };
}

export function isoNow(offsetMs = 0) {
  return new Date(Date.now() + offsetMs).toISOString();
}
