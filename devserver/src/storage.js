// Public storage under /storage/v1: the objects of the public buckets served
// from a folder, and uploads by the service role.
import fs from 'node:fs';
import path from 'node:path';
import { bearerToken, readBody, sendJson } from './http.js';

export const PUBLIC_BUCKETS = ['tandem-releases'];

const CONTENT_TYPES = {
  '.json': 'application/json',
  '.txt': 'text/plain; charset=utf-8',
  '.sig': 'text/plain; charset=utf-8',
  '.minisig': 'text/plain; charset=utf-8',
  '.zip': 'application/zip',
  '.exe': 'application/vnd.microsoft.portable-executable',
  '.msi': 'application/x-msi',
  '.gz': 'application/gzip',
};

function storageError(res, status, error, message) {
  sendJson(res, status, { statusCode: String(status), error, message });
}

// The object's file inside the bucket folder, or null for a name that is not
// a plain relative path.
export function objectFile(root, bucket, objectName) {
  if (!PUBLIC_BUCKETS.includes(bucket)) return null;
  if (objectName === '' || objectName.includes('\0') || objectName.includes('\\')) return null;
  const segments = objectName.split('/');
  if (segments.some((s) => s === '' || s === '.' || s === '..')) return null;
  const bucketDir = path.resolve(root, bucket);
  const file = path.resolve(bucketDir, ...segments);
  if (!file.startsWith(bucketDir + path.sep)) return null;
  return file;
}

export class StorageService {
  constructor(root, keys) {
    this.root = root;
    this.keys = keys;
    for (const bucket of PUBLIC_BUCKETS) fs.mkdirSync(path.join(root, bucket), { recursive: true });
  }

  async handle(req, res, url) {
    let rest = url.pathname.slice('/storage/v1/object/'.length);
    if (!url.pathname.startsWith('/storage/v1/object/')) return storageError(res, 404, 'not_found', 'Route not found');
    let isPublicRoute = false;
    for (const prefix of ['public/', 'authenticated/']) {
      if (rest.startsWith(prefix)) {
        isPublicRoute = prefix === 'public/';
        rest = rest.slice(prefix.length);
        break;
      }
    }
    let decoded;
    try {
      decoded = decodeURIComponent(rest);
    } catch {
      return storageError(res, 400, 'invalid_key', 'Invalid object name');
    }
    const slash = decoded.indexOf('/');
    const bucket = slash < 0 ? decoded : decoded.slice(0, slash);
    const objectName = slash < 0 ? '' : decoded.slice(slash + 1);
    if (!PUBLIC_BUCKETS.includes(bucket)) return storageError(res, 404, 'not_found', 'Bucket not found');
    const file = objectFile(this.root, bucket, objectName);
    if (!file) return storageError(res, 400, 'invalid_key', 'Invalid object name');
    if (req.method === 'GET' || req.method === 'HEAD') return this.serve(req, res, file);
    if ((req.method === 'POST' || req.method === 'PUT') && !isPublicRoute) return this.upload(req, res, file, bucket, objectName);
    return storageError(res, 405, 'method_not_allowed', 'Method not allowed');
  }

  async serve(req, res, file) {
    let stat;
    try {
      stat = await fs.promises.stat(file);
    } catch {
      return storageError(res, 404, 'not_found', 'Object not found');
    }
    if (!stat.isFile()) return storageError(res, 404, 'not_found', 'Object not found');
    const headers = {
      'Content-Type': CONTENT_TYPES[path.extname(file).toLowerCase()] ?? 'application/octet-stream',
      'Content-Length': stat.size,
      'Last-Modified': stat.mtime.toUTCString(),
      'Cache-Control': 'no-cache',
    };
    res.writeHead(200, headers);
    if (req.method === 'HEAD') return res.end();
    fs.createReadStream(file).pipe(res);
  }

  async upload(req, res, file, bucket, objectName) {
    if (bearerToken(req) !== this.keys.serviceRoleKey) return storageError(res, 403, 'Unauthorized', 'new row violates row-level security policy');
    const upsert = String(req.headers['x-upsert'] ?? 'false') === 'true' || req.method === 'PUT';
    if (!upsert && fs.existsSync(file)) return storageError(res, 409, 'Duplicate', 'The resource already exists');
    const body = await readBody(req);
    await fs.promises.mkdir(path.dirname(file), { recursive: true });
    const temporary = `${file}.upload-${process.pid}-${Date.now()}`;
    await fs.promises.writeFile(temporary, body);
    await fs.promises.rename(temporary, file);
    sendJson(res, 200, { Key: `${bucket}/${objectName}`, Id: `${bucket}/${objectName}` });
  }
}
