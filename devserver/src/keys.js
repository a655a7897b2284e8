// JSON Web Tokens: the project's API keys and the users' access tokens, all
// HS256 with the project's secret.
import crypto from 'node:crypto';
import { SignJWT, jwtVerify, errors } from 'jose';

export const KEY_ISSUER = 'vemra-devserver';
const KEY_ISSUED_AT = 1765843200;
const KEY_EXPIRES_AT = 2081203200;
export const API_ROLES = ['anon', 'service_role'];
export const DATABASE_ROLES = ['anon', 'authenticated', 'service_role'];

function base64url(text) {
  return Buffer.from(text).toString('base64url');
}

// The API keys are fixed texts for a given secret: the front end's build
// carries the anonymous one.
export function apiKey(secret, role) {
  const header = base64url(JSON.stringify({ alg: 'HS256', typ: 'JWT' }));
  const payload = base64url(JSON.stringify({ iss: KEY_ISSUER, role, iat: KEY_ISSUED_AT, exp: KEY_EXPIRES_AT }));
  const signature = crypto.createHmac('sha256', secret).update(`${header}.${payload}`).digest('base64url');
  return `${header}.${payload}.${signature}`;
}

export class Keys {
  constructor(secret, accessTokenLifetime) {
    if (!secret) throw new Error('the JWT secret must not be empty');
    this.secretBytes = new TextEncoder().encode(secret);
    this.accessTokenLifetime = accessTokenLifetime;
    this.anonKey = apiKey(secret, 'anon');
    this.serviceRoleKey = apiKey(secret, 'service_role');
  }

  // Resolves to { claims } or { error: 'invalid' | 'expired' }.
  async verify(token) {
    if (typeof token !== 'string' || token === '') return { error: 'invalid', message: 'missing token' };
    try {
      const { payload } = await jwtVerify(token, this.secretBytes, { algorithms: ['HS256'] });
      if (!DATABASE_ROLES.includes(payload.role)) return { error: 'invalid', message: 'unknown role' };
      return { claims: payload };
    } catch (e) {
      if (e instanceof errors.JWTExpired) return { error: 'expired', message: 'JWT expired' };
      return { error: 'invalid', message: e.code ?? 'invalid JWT' };
    }
  }

  async verifyApiKey(token) {
    const result = await this.verify(token);
    if (result.claims && !API_ROLES.includes(result.claims.role)) return { error: 'invalid', message: 'not an API key' };
    return result;
  }

  async accessToken(user, sessionId) {
    const now = Math.floor(Date.now() / 1000);
    const exp = now + this.accessTokenLifetime;
    const token = await new SignJWT({
      aud: 'authenticated',
      email: user.email,
      phone: '',
      app_metadata: user.raw_app_meta_data ?? {},
      user_metadata: user.raw_user_meta_data ?? {},
      role: 'authenticated',
      aal: 'aal1',
      amr: [{ method: 'password', timestamp: now }],
      session_id: sessionId,
      is_anonymous: false,
    })
      .setProtectedHeader({ alg: 'HS256', typ: 'JWT' })
      .setIssuer(`${KEY_ISSUER}/auth/v1`)
      .setSubject(user.id)
      .setIssuedAt(now)
      .setExpirationTime(exp)
      .sign(this.secretBytes);
    return { token, expiresAt: exp };
  }
}
