/**
 * Per test file: a cuttable link to the local back end, and the page's build
 * setting pointed at it before any module of the page is loaded.
 */
import { afterAll, inject, vi } from "vitest";
import { NetworkLink } from "./networkLink";

const link = await NetworkLink.open(inject("backendUrl"));
(globalThis as { __backendLink?: NetworkLink }).__backendLink = link;
vi.stubEnv("VITE_BACKEND_ADDRESS", link.url);
afterAll(() => link.close());
