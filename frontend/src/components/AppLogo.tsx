export interface AppLogoProps {
  className?: string;
}

/** The program's logo: a dark rounded square holding an amber sheet in four panes. */
export function AppLogo({ className }: AppLogoProps) {
  return (
    <svg viewBox="0 0 24 24" fill="none" aria-hidden="true" className={className}>
      <rect x="1" y="1" width="22" height="22" rx="6" fill="#0e0e0d" />
      <rect x="8" y="7" width="8" height="10" rx="1.25" fill="#ffc880" />
      <rect x="11.25" y="7" width="1.5" height="10" fill="#0e0e0d" />
      <rect x="8" y="11.25" width="8" height="1.5" fill="#0e0e0d" />
    </svg>
  );
}
