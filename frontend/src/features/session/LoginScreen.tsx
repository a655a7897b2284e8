import { useEffect, useState, type FormEvent } from "react";
import { backendClient, loadSessionStore } from "../../backend";
import { AppLogo } from "../../components/AppLogo";
import { dragRegion } from "../../platform";

export const SIGN_IN_FAILED_TEXT = "E-mail ou senha inválidos.";
export const SESSION_NOT_STORED_TEXT =
  "Não foi possível guardar a sessão neste computador. Tente de novo; se continuar, reinicie o Vemra Tandem.";
export const SESSION_STORE_UNAVAILABLE_TEXT =
  "Não foi possível abrir a sessão salva neste computador. Reinicie o Vemra Tandem.";

const FIELD_CLASSES =
  "w-full rounded-lg border border-border bg-background/60 py-2 px-3 text-[13px] outline-none focus:ring-1 focus:ring-ring";

/** The sign-in form shown while no one is signed in. */
export function LoginScreen() {
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    let shown = true;
    loadSessionStore().catch(() => {
      if (shown) setError(SESSION_STORE_UNAVAILABLE_TEXT);
    });
    return () => {
      shown = false;
    };
  }, []);

  const submit = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    setBusy(true);
    setError(null);
    try {
      const { error: signInError } = await backendClient.auth.signInWithPassword({ email, password });
      if (signInError) setError(SIGN_IN_FAILED_TEXT);
    } catch {
      // The back end accepted the password but the session could not be stored.
      setError(SESSION_NOT_STORED_TEXT);
    } finally {
      setBusy(false);
    }
  };

  return (
    <div {...dragRegion} className="flex h-full flex-col items-center justify-center gap-5 px-6">
      <AppLogo className="h-9 w-9" />
      <div className="text-center">
        <h1 className="font-serif text-[17px] font-bold tracking-tight">Vemra Tandem</h1>
        <p className="mt-1 text-[12px] text-muted-foreground">Entre com a sua conta da Vemra</p>
      </div>
      <form onSubmit={submit} className="w-full max-w-[260px] space-y-2.5">
        <input
          type="email"
          required
          autoFocus
          placeholder="voce@escritorio.com.br"
          value={email}
          onChange={(event) => setEmail(event.target.value)}
          className={FIELD_CLASSES}
        />
        <input
          type="password"
          required
          placeholder="Senha"
          value={password}
          onChange={(event) => setPassword(event.target.value)}
          className={FIELD_CLASSES}
        />
        {error && <p className="text-[11.5px] text-destructive-text">{error}</p>}
        <button
          type="submit"
          disabled={busy}
          className="w-full rounded-lg bg-primary py-2 px-3 text-[13px] font-semibold text-primary-foreground hover:bg-primary/90 disabled:opacity-60"
        >
          {busy ? "Entrando…" : "Entrar"}
        </button>
      </form>
      <p className="max-w-[240px] text-center text-[11px] leading-relaxed text-muted-foreground/70">
        A sessão fica salva — você só vê essa tela de novo se sair manualmente.
      </p>
    </div>
  );
}
