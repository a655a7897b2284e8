-- Organisations, their people, clients, projects with stages, time entries and
-- notifications.

create table public.organizations (
  id uuid primary key default gen_random_uuid(),
  name text not null,
  demo_mode_active boolean not null default false,
  created_at timestamptz not null default now()
);

create table public.profiles (
  id uuid primary key references auth.users (id) on delete cascade,
  org_id uuid not null references public.organizations (id),
  full_name text,
  created_at timestamptz not null default now()
);
create index profiles_org_id_idx on public.profiles (org_id);

create table public.clients (
  id uuid primary key default gen_random_uuid(),
  org_id uuid not null references public.organizations (id) on delete cascade,
  name text not null,
  created_at timestamptz not null default now()
);
create index clients_org_id_idx on public.clients (org_id);

create table public.projects (
  id uuid primary key default gen_random_uuid(),
  org_id uuid not null references public.organizations (id) on delete cascade,
  client_id uuid references public.clients (id) on delete set null,
  name text not null,
  archived_at timestamptz,
  created_at timestamptz not null default now()
);
create index projects_org_id_idx on public.projects (org_id);
create index projects_client_id_idx on public.projects (client_id);

create table public.project_stages (
  id uuid primary key default gen_random_uuid(),
  project_id uuid not null references public.projects (id) on delete cascade,
  name text not null,
  status text not null default 'pending'
    check (status in ('pending', 'in_progress', 'on_hold', 'completed', 'cancelled')),
  position integer not null default 0,
  created_at timestamptz not null default now()
);
create index project_stages_project_id_idx on public.project_stages (project_id);

create table public.time_entries (
  id uuid primary key default gen_random_uuid(),
  org_id uuid not null references public.organizations (id),
  project_id uuid not null references public.projects (id),
  stage_id uuid references public.project_stages (id) on delete set null,
  profile_id uuid not null references public.profiles (id) on delete cascade,
  started_at timestamptz not null,
  ended_at timestamptz,
  is_manual boolean not null default false,
  created_at timestamptz not null default now()
);
create index time_entries_profile_started_idx on public.time_entries (profile_id, started_at desc);
create index time_entries_project_id_idx on public.time_entries (project_id);
create index time_entries_stage_id_idx on public.time_entries (stage_id);

-- A profile has at most one running entry.
create unique index time_entries_one_open_per_profile
  on public.time_entries (profile_id) where ended_at is null;

-- A notification is for one user, or for everyone of an organisation when
-- user_id is null.
create table public.notifications (
  id uuid primary key default gen_random_uuid(),
  org_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id) on delete cascade,
  type text not null,
  title text not null,
  body text,
  link text,
  read_at timestamptz,
  created_at timestamptz not null default now(),
  check (user_id is not null or org_id is not null)
);
create index notifications_user_created_idx on public.notifications (user_id, created_at desc);
create index notifications_org_created_idx on public.notifications (org_id, created_at desc);
