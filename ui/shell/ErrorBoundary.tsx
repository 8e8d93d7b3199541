import { Component, type ErrorInfo, type ReactNode } from 'react';
import { useTranslation, type TranslateFn } from '../i18n';
import { errorText } from '../lib/errorText';

interface ErrorBoundaryProps {
  children: ReactNode;
  // Shown in place of the built-in failure panel.
  fallback?: ReactNode;
}

interface GuardProps extends ErrorBoundaryProps {
  t: TranslateFn;
}

interface GuardState {
  hasError: boolean;
  error: unknown;
}

// A thrown string has no message, so it shows none.
function thrownMessage(error: unknown): string {
  return typeof error === 'string' ? '' : errorText(error, '');
}

// Replaces its area with a failure panel when a descendant throws while
// rendering; the retry button renders the area again.
class AreaGuard extends Component<GuardProps, GuardState> {
  state: GuardState = { hasError: false, error: null };

  static getDerivedStateFromError(error: unknown): GuardState {
    return { hasError: true, error };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('ErrorBoundary caught:', error, info.componentStack);
  }

  private retry = (): void => {
    this.setState({ hasError: false, error: null });
  };

  render(): ReactNode {
    const { t, children, fallback } = this.props;
    if (!this.state.hasError) return children;
    if (fallback !== undefined) return fallback;
    return (
      <div className="flex items-center justify-center h-full text-muted-foreground p-8">
        <div className="text-center">
          <p className="text-lg font-ui">{t('somethingWentWrong')}</p>
          <p className="text-sm mt-2 text-red-500">{thrownMessage(this.state.error)}</p>
          <button type="button" className="mt-4 px-4 py-2 bg-primary text-primary-foreground rounded text-sm" onClick={this.retry}>
            {t('retry')}
          </button>
        </div>
      </div>
    );
  }
}

// The boundary the shell wraps around the side panel and the content area.
// Takes `t` here so that the failure panel follows the current locale.
export function ErrorBoundary({ children, fallback }: ErrorBoundaryProps) {
  const { t } = useTranslation();
  return (
    <AreaGuard t={t} fallback={fallback}>
      {children}
    </AreaGuard>
  );
}
