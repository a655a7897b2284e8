/**
 * Per test file: a cuttable link to the local back end of the run, and the
 * page's build setting pointed at it before any module of the page is loaded.
 */
import { configure } from "@testing-library/react";
import { afterAll, inject } from "vitest";
import { selectBackend } from "./localBackend";
import { NetworkLink } from "./networkLink";

// The screen's waits (findBy…) hold for answers of the local back end, whose
// password hashing alone takes seconds on a loaded machine.
configure({ asyncUtilTimeout: 15_000 });

const link = await NetworkLink.open(inject("backendUrl"));
selectBackend({ url: inject("backendUrl"), serviceRoleKey: inject("backendServiceRoleKey"), link });
afterAll(() => link.close());
