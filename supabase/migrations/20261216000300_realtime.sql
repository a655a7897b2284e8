-- Change feeds: every change of time entries, and new notifications.
-- Full replica identity so that a deleted entry still carries profile_id for
-- the feed's filter.
alter table public.time_entries replica identity full;
alter publication supabase_realtime add table public.time_entries, public.notifications;
