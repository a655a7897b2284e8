-- What a signed-in user may see and write.

-- The organisation of the signed-in user; security definer so that policies on
-- other tables can use it without going through the policies of profiles.
create function public.current_org_id() returns uuid
language sql stable security definer
set search_path = ''
as $$
  select p.org_id from public.profiles p where p.id = auth.uid()
$$;
revoke all on function public.current_org_id() from public, anon;
grant execute on function public.current_org_id() to authenticated, service_role;

alter table public.organizations enable row level security;
alter table public.profiles enable row level security;
alter table public.clients enable row level security;
alter table public.projects enable row level security;
alter table public.project_stages enable row level security;
alter table public.time_entries enable row level security;
alter table public.notifications enable row level security;

-- A hosted project's default privileges grant everything to the API roles;
-- start from nothing and grant what the rules below need.
revoke all on public.organizations, public.profiles, public.clients, public.projects,
  public.project_stages, public.time_entries, public.notifications from anon, authenticated;

grant select on public.organizations, public.profiles, public.clients, public.projects,
  public.project_stages, public.time_entries, public.notifications to authenticated;
grant insert (org_id, project_id, stage_id, profile_id, started_at, ended_at, is_manual),
  update (project_id, stage_id, started_at, ended_at)
  on public.time_entries to authenticated;
grant all on public.organizations, public.profiles, public.clients, public.projects,
  public.project_stages, public.time_entries, public.notifications to service_role;

create policy "own organisation is readable" on public.organizations
  for select to authenticated
  using (id = public.current_org_id());

create policy "own profile is readable" on public.profiles
  for select to authenticated
  using (id = auth.uid());

create policy "clients of own organisation are readable" on public.clients
  for select to authenticated
  using (org_id = public.current_org_id());

create policy "projects of own organisation are readable" on public.projects
  for select to authenticated
  using (org_id = public.current_org_id());

create policy "stages of own organisation's projects are readable" on public.project_stages
  for select to authenticated
  using (exists (
    select 1 from public.projects p
    where p.id = project_stages.project_id and p.org_id = public.current_org_id()
  ));

create policy "own time entries are readable" on public.time_entries
  for select to authenticated
  using (profile_id = auth.uid());

-- Whether an entry may be booked by the signed-in user: in the user's
-- organisation, on a project of that organisation and, when given, on a stage
-- of that project. Security invoker: the user's own read rules apply.
create function public.is_bookable_entry(entry_org uuid, entry_project uuid, entry_stage uuid)
returns boolean
language sql stable security invoker
set search_path = ''
as $$
  select entry_org = public.current_org_id()
    and exists (
      select 1 from public.projects p where p.id = entry_project and p.org_id = entry_org
    )
    and (entry_stage is null or exists (
      select 1 from public.project_stages s where s.id = entry_stage and s.project_id = entry_project
    ))
$$;
revoke all on function public.is_bookable_entry(uuid, uuid, uuid) from public, anon;
grant execute on function public.is_bookable_entry(uuid, uuid, uuid) to authenticated, service_role;

-- An entry is booked by its owner, under the rule above.
create policy "own time entries can be inserted" on public.time_entries
  for insert to authenticated
  with check (
    profile_id = auth.uid()
    and public.is_bookable_entry(org_id, project_id, stage_id)
  );

create policy "own time entries can be updated" on public.time_entries
  for update to authenticated
  using (profile_id = auth.uid())
  with check (
    profile_id = auth.uid()
    and public.is_bookable_entry(org_id, project_id, stage_id)
  );

create policy "own and organisation-wide notifications are readable" on public.notifications
  for select to authenticated
  using (
    user_id = auth.uid()
    or (user_id is null and org_id = public.current_org_id())
  );
