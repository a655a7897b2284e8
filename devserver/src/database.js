// The embedded PostgreSQL: opening it, applying the platform objects, the
// migrations and the seed, reading the schema, and running a request's
// statements under the role and claims of its token.
import fs from 'node:fs';
import path from 'node:path';
import { PGlite } from '@electric-sql/pglite';
import { pgcrypto } from '@electric-sql/pglite/contrib/pgcrypto';
import { DEVSERVER_DIR } from './config.js';
import { DATABASE_ROLES } from './keys.js';
import { quoteIdent, qualified } from './sql.js';

export const PLATFORM_SQL = path.join(DEVSERVER_DIR, 'sql', 'platform.sql');
export const CHANGES_CHANNEL = 'devserver_changes';
export const REALTIME_PUBLICATION = 'supabase_realtime';

export function migrationFiles(dir) {
  return fs
    .readdirSync(dir)
    .filter((name) => name.endsWith('.sql'))
    .sort()
    .map((name) => ({ name, file: path.join(dir, name) }));
}

// Answers that end a request early while its transaction is rolled back.
export class Rollback extends Error {
  constructor(response) {
    super('rollback');
    this.response = response;
  }
}

export class Database {
  static async open(settings) {
    if (settings.dataDir) fs.mkdirSync(settings.dataDir, { recursive: true });
    const pg = new PGlite({ ...(settings.dataDir ? { dataDir: settings.dataDir } : {}), extensions: { pgcrypto } });
    await pg.waitReady;
    const db = new Database(pg);
    await db.prepare(settings);
    return db;
  }

  constructor(pg) {
    this.pg = pg;
    this.schema = null;
  }

  async prepare(settings) {
    await this.pg.exec(`set timezone = 'UTC'`);
    await this.pg.exec(`create schema if not exists _devserver;
      create table if not exists _devserver.migrations (name text primary key, applied_at timestamptz not null default now());
      create table if not exists _devserver.state (key text primary key, value text)`);
    await this.pg.exec(fs.readFileSync(PLATFORM_SQL, 'utf8'));
    const applied = new Set((await this.pg.query('select name from _devserver.migrations')).rows.map((r) => r.name));
    for (const { name, file } of migrationFiles(settings.migrationsDir)) {
      if (applied.has(name)) continue;
      const sql = fs.readFileSync(file, 'utf8');
      await this.pg.transaction(async (tx) => {
        await tx.exec(sql);
        await tx.query('insert into _devserver.migrations (name) values ($1)', [name]);
      });
    }
    const seeded = (await this.pg.query(`select 1 from _devserver.state where key = 'seeded'`)).rows.length > 0;
    if (settings.seed && !seeded && fs.existsSync(settings.seedFile)) {
      const sql = fs.readFileSync(settings.seedFile, 'utf8');
      await this.pg.transaction(async (tx) => {
        await tx.query(`select set_config('vemra.demo_email', $1, true), set_config('vemra.demo_password', $2, true)`, [
          settings.demoEmail,
          settings.demoPassword,
        ]);
        await tx.exec(sql);
        await tx.query(`insert into _devserver.state (key, value) values ('seeded', now()::text)`);
      });
    }
    await this.installChangeCapture();
    await this.reloadSchema();
  }

  // Every row change of a published table is sent on CHANGES_CHANNEL when its
  // transaction commits.
  async installChangeCapture() {
    await this.pg.exec(`
      create or replace function _devserver.capture_change() returns trigger
      language plpgsql security definer set search_path = '' as $$
      declare
        payload jsonb;
      begin
        payload := jsonb_build_object(
          'schema', TG_TABLE_SCHEMA,
          'table', TG_TABLE_NAME,
          'type', TG_OP,
          'commit_timestamp', to_char(clock_timestamp() at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'),
          'record', case when TG_OP <> 'DELETE' then to_jsonb(NEW) end,
          'old_record', case when TG_OP <> 'INSERT' then to_jsonb(OLD) end);
        if octet_length(payload::text) > 7900 then
          payload := payload - 'record' - 'old_record' || jsonb_build_object(
            'too_large', true,
            'record', case when TG_OP <> 'DELETE' then jsonb_build_object('id', to_jsonb(NEW) -> 'id') end,
            'old_record', case when TG_OP <> 'INSERT' then jsonb_build_object('id', to_jsonb(OLD) -> 'id') end);
        end if;
        perform pg_notify('${CHANGES_CHANNEL}', payload::text);
        return null;
      end
      $$`);
    const tables = await this.publishedTables();
    for (const { schemaname, tablename } of tables) {
      const target = qualified(schemaname, tablename);
      await this.pg.exec(`drop trigger if exists devserver_capture on ${target};
        create trigger devserver_capture after insert or update or delete on ${target}
        for each row execute function _devserver.capture_change()`);
    }
  }

  async publishedTables() {
    return (
      await this.pg.query('select schemaname, tablename from pg_publication_tables where pubname = $1', [REALTIME_PUBLICATION])
    ).rows;
  }

  async reloadSchema() {
    const columns = await this.pg.query(`
      select c.relname as table_name, a.attname as column_name, t.typname as type_name,
             format_type(a.atttypid, a.atttypmod) as type_sql
      from pg_attribute a
      join pg_class c on c.oid = a.attrelid
      join pg_namespace n on n.oid = c.relnamespace
      join pg_type t on t.oid = a.atttypid
      where n.nspname = 'public' and c.relkind in ('r', 'v', 'm', 'p', 'f')
        and a.attnum > 0 and not a.attisdropped
      order by c.relname, a.attnum`);
    const foreignKeys = await this.pg.query(`
      select con.conname as name, src.relname as table_name, dst.relname as ref_table,
             array(select a.attname from unnest(con.conkey) with ordinality k(num, ord)
                   join pg_attribute a on a.attrelid = con.conrelid and a.attnum = k.num order by k.ord) as columns,
             array(select a.attname from unnest(con.confkey) with ordinality k(num, ord)
                   join pg_attribute a on a.attrelid = con.confrelid and a.attnum = k.num order by k.ord) as ref_columns
      from pg_constraint con
      join pg_class src on src.oid = con.conrelid
      join pg_namespace sn on sn.oid = src.relnamespace
      join pg_class dst on dst.oid = con.confrelid
      join pg_namespace dn on dn.oid = dst.relnamespace
      where con.contype = 'f' and sn.nspname = 'public' and dn.nspname = 'public'`);
    const primaryKeys = await this.pg.query(`
      select c.relname as table_name,
             array(select a.attname from unnest(con.conkey) with ordinality k(num, ord)
                   join pg_attribute a on a.attrelid = con.conrelid and a.attnum = k.num order by k.ord) as columns
      from pg_constraint con
      join pg_class c on c.oid = con.conrelid
      join pg_namespace n on n.oid = c.relnamespace
      where con.contype = 'p' and n.nspname = 'public'`);
    const tables = new Map();
    for (const row of columns.rows) {
      if (!tables.has(row.table_name)) tables.set(row.table_name, { name: row.table_name, columns: new Map(), primaryKey: [] });
      tables.get(row.table_name).columns.set(row.column_name, { name: row.column_name, type: row.type_name, sqlType: row.type_sql });
    }
    for (const row of primaryKeys.rows) tables.get(row.table_name).primaryKey = row.columns;
    this.schema = {
      tables,
      foreignKeys: foreignKeys.rows.map((r) => ({
        name: r.name,
        table: r.table_name,
        columns: r.columns,
        refTable: r.ref_table,
        refColumns: r.ref_columns,
      })),
    };
  }

  // Runs fn(tx) in one transaction under the database role and claims of a
  // verified token.
  async asRole(claims, fn) {
    const role = claims.role;
    if (!DATABASE_ROLES.includes(role)) throw new Error(`role not allowed: ${role}`);
    return this.pg.transaction(async (tx) => {
      await tx.query(
        `select set_config('request.jwt.claims', $1, true), set_config('request.jwt.claim.sub', $2, true),
                set_config('request.jwt.claim.role', $3, true)`,
        [JSON.stringify(claims), claims.sub ?? '', role],
      );
      await tx.exec(`set local role ${quoteIdent(role)}`);
      return fn(tx);
    });
  }

  async close() {
    await this.pg.close();
  }
}
