// The REST API under /rest/v1: one table per path, PostgREST's protocol for
// reads and writes, each request in one transaction under its token's role.
import { Rollback } from '../database.js';
import { bearerToken, readJson, sendEmpty, sendJson } from '../http.js';
import { RestError, databaseError } from './errors.js';
import { readQuery, SqlBuilder } from './query.js';
import { parsePrefer } from './parse.js';

const SCHEMA = 'public';

function singleObjectError(n) {
  return new RestError(406, 'PGRST116', 'Cannot coerce the result to a single JSON object', `The result contains ${n} rows`);
}

function mediaType(req) {
  const accept = (req.headers.accept ?? '').toLowerCase();
  const types = accept.split(',').map((t) => t.trim()).filter(Boolean);
  if (types.length === 0) return { single: false, stripNulls: false };
  for (const type of types) {
    const [base, ...params] = type.split(';').map((p) => p.trim());
    const stripNulls = params.includes('nulls=stripped');
    if (base === 'application/vnd.pgrst.object+json' || base === 'application/vnd.pgrst.object') return { single: true, stripNulls };
    if (['application/json', 'application/vnd.pgrst.array+json', '*/*', 'application/*'].includes(base)) return { single: false, stripNulls };
  }
  throw new RestError(406, 'PGRST107', `None of these media types are available: ${accept}`);
}

function checkProfile(req) {
  const method = req.method;
  const header = method === 'GET' || method === 'HEAD' ? req.headers['accept-profile'] : req.headers['content-profile'];
  if (header !== undefined && header !== SCHEMA) {
    throw new RestError(406, 'PGRST106', `The schema must be one of the following: ${SCHEMA}`);
  }
}

export class RestService {
  constructor(db, keys) {
    this.db = db;
    this.keys = keys;
  }

  // The claims the request runs under: its bearer token's, or the anonymous role.
  async claims(req) {
    const token = bearerToken(req);
    if (!token) return { role: 'anon' };
    const verified = await this.keys.verify(token);
    if (verified.error === 'expired') throw new RestError(401, 'PGRST303', 'JWT expired');
    if (verified.error) throw new RestError(401, 'PGRST301', 'No suitable key or wrong key type', verified.message);
    return verified.claims;
  }

  async handle(req, res, url) {
    let role = 'anon';
    try {
      const tableName = decodeURIComponent(url.pathname.slice('/rest/v1/'.length));
      if (tableName === '' || tableName.includes('/')) throw new RestError(404, 'PGRST125', `Invalid path specified in request URL`);
      checkProfile(req);
      const claims = await this.claims(req);
      role = claims.role;
      const media = mediaType(req);
      const prefer = parsePrefer(req.headers.prefer);
      const query = readQuery(url.searchParams);
      const method = req.method;
      let result;
      if (method === 'GET' || method === 'HEAD') result = await this.read(claims, tableName, query, media, prefer);
      else if (method === 'POST') result = await this.write(claims, tableName, query, media, prefer, 'insert', await this.body(req), url);
      else if (method === 'PATCH') result = await this.write(claims, tableName, query, media, prefer, 'update', await this.body(req), url);
      else if (method === 'DELETE') result = await this.write(claims, tableName, query, media, prefer, 'delete', undefined, url);
      else throw new RestError(405, 'PGRST117', `Unsupported HTTP method: ${method}`);
      const headers = { 'Content-Range': result.contentRange };
      if (result.body === null || method === 'HEAD') return sendEmpty(res, result.status, headers);
      return sendJson(res, result.status, result.body, headers);
    } catch (e) {
      const error = e instanceof Rollback ? e.response : e instanceof RestError ? e : databaseError(e, role);
      if (!error) throw e;
      return sendJson(res, error.status, error.body, error.status === 401 ? { 'WWW-Authenticate': 'Bearer' } : {});
    }
  }

  async body(req) {
    try {
      return await readJson(req);
    } catch {
      throw new RestError(400, 'PGRST102', 'Empty or invalid json');
    }
  }

  async read(claims, tableName, query, media, prefer) {
    const builder = new SqlBuilder(this.db.schema, tableName);
    const { sql, countSql } = builder.read(query, media.stripNulls);
    return this.db.asRole(claims, async (tx) => {
      const row = (await tx.query(sql, builder.params)).rows[0];
      let total = null;
      if (prefer.count) total = (await tx.query(countSql, builder.params)).rows[0].total;
      if (media.single && row.n !== 1) throw singleObjectError(row.n);
      const offset = query.nodes.get('').offset ?? 0;
      const range = row.n === 0 ? '*' : `${offset}-${offset + row.n - 1}`;
      const status = total !== null && row.n < total && (query.nodes.get('').limit !== null || offset > 0) ? 206 : 200;
      return { status, body: media.single ? row.first : row.body, contentRange: `${range}/${total ?? '*'}` };
    });
  }

  async write(claims, tableName, query, media, prefer, kind, body, url) {
    const builder = new SqlBuilder(this.db.schema, tableName);
    let statement;
    if (kind === 'insert') {
      if (body === undefined || body === null || typeof body !== 'object') throw new RestError(400, 'PGRST102', 'Empty or invalid json');
      const rows = Array.isArray(body) ? body : [body];
      if (rows.some((r) => typeof r !== 'object' || r === null || Array.isArray(r))) throw new RestError(400, 'PGRST102', 'All object keys must match');
      const columnsParam = url.searchParams.get('columns');
      const columns = columnsParam
        ? columnsParam.split(',').map((c) => c.trim().replace(/^"(.*)"$/, '$1'))
        : [...new Set(rows.flatMap((r) => Object.keys(r)))];
      if (rows.length === 0) return { status: 201, body: prefer.return === 'representation' ? '[]' : null, contentRange: '*/0' };
      const resolution = typeof prefer.resolution === 'string' ? prefer.resolution : null;
      const onConflict = url.searchParams.get('on_conflict')?.split(',').map((c) => c.trim()) ?? null;
      statement = builder.insert(query, rows, columns, resolution, onConflict, prefer.missing === 'default');
    } else if (kind === 'update') {
      if (body === undefined || body === null || typeof body !== 'object' || Array.isArray(body)) throw new RestError(400, 'PGRST102', 'Empty or invalid json');
      if (Object.keys(body).length === 0) return { status: prefer.return === 'representation' ? 200 : 204, body: prefer.return === 'representation' ? '[]' : null, contentRange: '*/*' };
      statement = builder.update(query, body);
    } else {
      statement = builder.delete(query);
    }
    const representation = prefer.return === 'representation';
    const sql = representation ? builder.representation(query, statement.dml, statement.alias, media.stripNulls) : statement.dml;
    return this.db.asRole(claims, async (tx) => {
      let n;
      let payload = null;
      if (representation) {
        const row = (await tx.query(sql, builder.params)).rows[0];
        n = row.n;
        payload = media.single ? row.first : row.body;
      } else {
        n = (await tx.query(sql, builder.params)).affectedRows ?? 0;
      }
      if (media.single && n !== 1) throw new Rollback(singleObjectError(n));
      const status = kind === 'insert' ? 201 : representation ? 200 : 204;
      return { status, body: representation ? payload : null, contentRange: `${n === 0 ? '*' : `0-${n - 1}`}/${prefer.count ? n : '*'}` };
    });
  }
}
