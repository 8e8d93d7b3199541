import { useId, useRef } from 'react';
import { useTranslation } from '../i18n';
import { useDialogDismiss } from './useDialogDismiss';

interface AboutDialogProps {
  isOpen: boolean;
  onClose: () => void;
}

// The same in every language.
const productName = 'Norvane';
const monogram = 'NV';
const versionText = 'v0.1.0';
const pictureAlt = '公众号二维码';

function CloseIcon() {
  return (
    <svg
      width="16"
      height="16"
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth="2"
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      <path d="M18 6L6 18M6 6l12 12" />
    </svg>
  );
}

function Monogram() {
  return (
    <div className="relative mb-5">
      <div className="w-20 h-20 rounded-2xl bg-primary flex items-center justify-center shadow-lg">
        <span
          className="text-primary-foreground text-3xl font-black tracking-tighter"
          style={{ letterSpacing: '-2px' }}
        >
          {monogram}
        </span>
      </div>
    </div>
  );
}

function Feedback() {
  const { t } = useTranslation();
  return (
    <div className="w-full border-t border-border pt-5">
      <p className="text-sm font-medium text-foreground mb-3">{t('aboutFeedback')}</p>
      <div className="flex flex-col items-center gap-3">
        <img src="/qrcode.jpg" alt={pictureAlt} className="w-36 h-36 rounded-lg object-cover border border-border" />
        <p className="text-xs text-muted-foreground">{t('aboutScanFeedback')}</p>
      </div>
    </div>
  );
}

// The card that names the product, its version and where to send feedback.
export function AboutDialog({ isOpen, onClose }: AboutDialogProps) {
  const { t } = useTranslation();
  const cardRef = useRef<HTMLDivElement>(null);
  const titleId = useId();
  useDialogDismiss(isOpen, cardRef, onClose);
  if (!isOpen) return null;
  return (
    <div className="fixed inset-0 z-[100] flex items-center justify-center bg-black/60 backdrop-blur-sm animate-in fade-in duration-200">
      <div
        ref={cardRef}
        tabIndex={-1}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className="relative bg-background border border-border rounded-2xl shadow-2xl overflow-hidden outline-none w-[420px] animate-in zoom-in-95 fade-in duration-300"
      >
        <div className="h-1 bg-primary" />
        <div className="p-8 pt-6">
          <button
            type="button"
            onClick={onClose}
            className="absolute top-4 right-4 p-1.5 rounded-lg text-muted-foreground hover:text-foreground hover:bg-muted transition-colors"
          >
            <CloseIcon />
          </button>
          <div className="flex flex-col items-center text-center">
            <Monogram />
            <h2 id={titleId} className="text-2xl font-bold mb-1 text-foreground">
              {productName}
            </h2>
            <div className="flex items-center gap-2 mb-4 mt-1">
              <span className="px-3 py-1 text-xs font-mono font-medium bg-primary/10 text-primary border border-primary/20 rounded-full">
                {versionText}
              </span>
            </div>
            <p className="text-sm text-muted-foreground mb-5 leading-relaxed">
              {t('aboutDescription1')}
              <br />
              {t('aboutDescription2')}
            </p>
            <Feedback />
          </div>
        </div>
      </div>
    </div>
  );
}
