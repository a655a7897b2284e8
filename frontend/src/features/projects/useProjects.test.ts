import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deferred } from "../../platform/testing/deferred";
import type { ActiveProject } from "./activeProjects";
import { PROJECT_REFRESH_INTERVAL_MS, useProjects } from "./useProjects";

const loads = vi.hoisted(() => ({ fetchProjects: vi.fn() }));
vi.mock("./fetchProjects", () => loads);

const project = (name: string): ActiveProject => ({
  id: name,
  name,
  archived_at: null,
  client: null,
  stages: [{ id: `${name}-s`, name: "Estudo", status: "in_progress" }],
});

const settle = () => act(async () => {});
const names = (list: ActiveProject[]) => list.map((item) => item.name);

beforeEach(() => {
  vi.useFakeTimers();
  loads.fetchProjects.mockReset();
});

afterEach(() => {
  vi.useRealTimers();
});

describe("useProjects", () => {
  it("loads at once while enabled and again every period, showing loading while a load runs", async () => {
    const first = deferred<ActiveProject[]>();
    loads.fetchProjects.mockReturnValueOnce(first.promise).mockResolvedValue([project("Casa Azul"), project("Chalé")]);
    const rendered: boolean[] = [];
    const { result } = renderHook(() => {
      const list = useProjects(true);
      rendered.push(list.loading);
      return list;
    });
    // from the very first render: a list not loaded yet is never shown as empty
    expect(rendered).not.toContain(false);
    first.resolve([project("Casa Azul")]);
    await settle();
    expect(result.current.loading).toBe(false);
    expect(names(result.current.projects)).toEqual(["Casa Azul"]);

    await act(() => vi.advanceTimersByTimeAsync(PROJECT_REFRESH_INTERVAL_MS - 1));
    expect(loads.fetchProjects).toHaveBeenCalledTimes(1);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(loads.fetchProjects).toHaveBeenCalledTimes(2);
    expect(names(result.current.projects)).toEqual(["Casa Azul", "Chalé"]);
  });

  it("reads nothing while disabled, stops the period when turned off and loads afresh when turned on", async () => {
    loads.fetchProjects.mockResolvedValue([project("Casa Azul")]);
    const { result, rerender } = renderHook(({ enabled }) => useProjects(enabled), { initialProps: { enabled: false } });
    await act(() => vi.advanceTimersByTimeAsync(3 * PROJECT_REFRESH_INTERVAL_MS));
    expect(loads.fetchProjects).not.toHaveBeenCalled();
    expect(result.current).toMatchObject({ projects: [], loading: false });

    rerender({ enabled: true });
    await settle();
    expect(loads.fetchProjects).toHaveBeenCalledTimes(1);
    rerender({ enabled: false });
    await act(() => vi.advanceTimersByTimeAsync(3 * PROJECT_REFRESH_INTERVAL_MS));
    expect(loads.fetchProjects).toHaveBeenCalledTimes(1);
    expect(names(result.current.projects)).toEqual(["Casa Azul"]);

    rerender({ enabled: true });
    await settle();
    expect(loads.fetchProjects).toHaveBeenCalledTimes(2);
  });

  it("keeps the previous list when a load fails", async () => {
    loads.fetchProjects.mockResolvedValueOnce([project("Casa Azul")]).mockRejectedValueOnce(new Error("offline"));
    const { result } = renderHook(() => useProjects(true));
    await settle();
    await act(() => result.current.refresh());
    expect(result.current).toMatchObject({ loading: false });
    expect(names(result.current.projects)).toEqual(["Casa Azul"]);
  });

  it("stays loading until overlapping loads have all ended, and an older answer never replaces a newer one", async () => {
    const older = deferred<ActiveProject[]>();
    const newer = deferred<ActiveProject[]>();
    loads.fetchProjects.mockReturnValueOnce(older.promise).mockReturnValueOnce(newer.promise);
    const { result } = renderHook(() => useProjects(true));
    act(() => void result.current.refresh());
    newer.resolve([project("Nova")]);
    await settle();
    expect(result.current.loading).toBe(true);
    expect(names(result.current.projects)).toEqual(["Nova"]);
    older.resolve([project("Antiga")]);
    await settle();
    expect(result.current.loading).toBe(false);
    expect(names(result.current.projects)).toEqual(["Nova"]);
  });
});
