-- Demo data: an architecture office in demo mode with one signed-up user.
-- The demo sign-in comes from the settings vemra.demo_email and
-- vemra.demo_password when they are set (the local back end sets them), with
-- development defaults otherwise.

insert into auth.users (id, email, encrypted_password, email_confirmed_at, raw_user_meta_data)
values (
  '6f1c3a52-7d4e-4b8a-9c21-0d5e8f7a1b01',
  coalesce(nullif(current_setting('vemra.demo_email', true), ''), 'demo@vemra.test'),
  extensions.crypt(
    coalesce(nullif(current_setting('vemra.demo_password', true), ''), 'tandem-demo-2026'),
    extensions.gen_salt('bf', 10)),
  now(),
  '{"full_name": "Marina Duarte"}'
);

insert into public.organizations (id, name, demo_mode_active)
values ('0b7e4c1d-2a3f-4e5b-8c6d-7e8f9a0b1c01', 'Ateliê Duna Arquitetura', true);

insert into public.profiles (id, org_id, full_name)
values ('6f1c3a52-7d4e-4b8a-9c21-0d5e8f7a1b01', '0b7e4c1d-2a3f-4e5b-8c6d-7e8f9a0b1c01', 'Marina Duarte');

insert into public.clients (id, org_id, name) values
  ('1c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e01', '0b7e4c1d-2a3f-4e5b-8c6d-7e8f9a0b1c01', 'Família Albuquerque'),
  ('1c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e02', '0b7e4c1d-2a3f-4e5b-8c6d-7e8f9a0b1c01', 'Construtora Horizonte'),
  ('1c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e03', '0b7e4c1d-2a3f-4e5b-8c6d-7e8f9a0b1c01', 'Pousada Serra Azul');

-- Newest first when ordered by created_at descending: Reforma Loja Centro,
-- Residência Vale Verde, Casa Lago Azul, Edifício Monte Claro, Chalé Aurora.
insert into public.projects (id, org_id, client_id, name, archived_at, created_at) values
  ('2d3e4f5a-6b7c-4d8e-9f0a-1b2c3d4e5f01', '0b7e4c1d-2a3f-4e5b-8c6d-7e8f9a0b1c01',
   '1c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e01', 'Residência Vale Verde', null, now() - interval '20 days'),
  ('2d3e4f5a-6b7c-4d8e-9f0a-1b2c3d4e5f02', '0b7e4c1d-2a3f-4e5b-8c6d-7e8f9a0b1c01',
   '1c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e01', 'Casa Lago Azul', null, now() - interval '45 days'),
  ('2d3e4f5a-6b7c-4d8e-9f0a-1b2c3d4e5f03', '0b7e4c1d-2a3f-4e5b-8c6d-7e8f9a0b1c01',
   '1c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e02', 'Edifício Monte Claro Torre Sul', null, now() - interval '90 days'),
  ('2d3e4f5a-6b7c-4d8e-9f0a-1b2c3d4e5f04', '0b7e4c1d-2a3f-4e5b-8c6d-7e8f9a0b1c01',
   '1c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e03', 'Chalé Aurora', now() - interval '10 days', now() - interval '200 days'),
  ('2d3e4f5a-6b7c-4d8e-9f0a-1b2c3d4e5f05', '0b7e4c1d-2a3f-4e5b-8c6d-7e8f9a0b1c01',
   null, 'Reforma Loja Centro', null, now() - interval '5 days');

insert into public.project_stages (id, project_id, name, status, position) values
  ('3e4f5a6b-7c8d-4e9f-8a1b-2c3d4e5f6a01', '2d3e4f5a-6b7c-4d8e-9f0a-1b2c3d4e5f01', 'Estudo preliminar', 'completed', 1),
  ('3e4f5a6b-7c8d-4e9f-8a1b-2c3d4e5f6a02', '2d3e4f5a-6b7c-4d8e-9f0a-1b2c3d4e5f01', 'Anteprojeto', 'in_progress', 2),
  ('3e4f5a6b-7c8d-4e9f-8a1b-2c3d4e5f6a03', '2d3e4f5a-6b7c-4d8e-9f0a-1b2c3d4e5f01', 'Projeto executivo', 'pending', 3),
  ('3e4f5a6b-7c8d-4e9f-8a1b-2c3d4e5f6a04', '2d3e4f5a-6b7c-4d8e-9f0a-1b2c3d4e5f02', 'Levantamento', 'completed', 1),
  ('3e4f5a6b-7c8d-4e9f-8a1b-2c3d4e5f6a05', '2d3e4f5a-6b7c-4d8e-9f0a-1b2c3d4e5f02', 'Projeto legal', 'pending', 2),
  ('3e4f5a6b-7c8d-4e9f-8a1b-2c3d4e5f6a06', '2d3e4f5a-6b7c-4d8e-9f0a-1b2c3d4e5f03', 'Projeto executivo', 'completed', 1),
  ('3e4f5a6b-7c8d-4e9f-8a1b-2c3d4e5f6a07', '2d3e4f5a-6b7c-4d8e-9f0a-1b2c3d4e5f03', 'Acompanhamento de obra', 'cancelled', 2),
  ('3e4f5a6b-7c8d-4e9f-8a1b-2c3d4e5f6a08', '2d3e4f5a-6b7c-4d8e-9f0a-1b2c3d4e5f04', 'Interiores', 'in_progress', 1),
  ('3e4f5a6b-7c8d-4e9f-8a1b-2c3d4e5f6a09', '2d3e4f5a-6b7c-4d8e-9f0a-1b2c3d4e5f05', 'Layout', 'in_progress', 1),
  ('3e4f5a6b-7c8d-4e9f-8a1b-2c3d4e5f6a10', '2d3e4f5a-6b7c-4d8e-9f0a-1b2c3d4e5f05', 'Detalhamento', 'on_hold', 2);

insert into public.notifications (org_id, user_id, type, title, body, link, read_at, created_at) values
  ('0b7e4c1d-2a3f-4e5b-8c6d-7e8f9a0b1c01', '6f1c3a52-7d4e-4b8a-9c21-0d5e8f7a1b01', 'welcome',
   'Bem-vinda ao Vemra Tandem', 'Seu cronômetro agora acompanha o Revit e o SketchUp.', null,
   now() - interval '3 days', now() - interval '3 days'),
  ('0b7e4c1d-2a3f-4e5b-8c6d-7e8f9a0b1c01', '6f1c3a52-7d4e-4b8a-9c21-0d5e8f7a1b01', 'stage',
   'Anteprojeto em andamento', 'A etapa Anteprojeto de Residência Vale Verde começou.', null,
   null, now() - interval '2 days'),
  ('0b7e4c1d-2a3f-4e5b-8c6d-7e8f9a0b1c01', null, 'office',
   'Reunião de equipe na sexta', 'Revisão dos projetos às 9h na sala de reuniões.', null,
   null, now() - interval '1 day'),
  ('0b7e4c1d-2a3f-4e5b-8c6d-7e8f9a0b1c01', '6f1c3a52-7d4e-4b8a-9c21-0d5e8f7a1b01', 'timesheet',
   'Lembrete de horas', null, null, null, now() - interval '2 hours');
