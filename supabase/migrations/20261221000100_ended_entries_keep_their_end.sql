-- A user's own token writes the end of an open entry only: once an entry has
-- an end, it keeps it. Neither a reopening (ended_at back to null) nor a move
-- of the end hours later is possible any more. The stop that always works
-- stays: ownership and an open entry are all the rule asks, and a second stop
-- of an entry that has ended matches no row, which is no error.

drop policy "own time entries can be ended" on public.time_entries;

create policy "own open time entries can be ended" on public.time_entries
  for update to authenticated
  using (profile_id = auth.uid() and ended_at is null)
  with check (profile_id = auth.uid() and ended_at is not null);
